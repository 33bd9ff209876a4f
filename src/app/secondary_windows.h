#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>

namespace phonarix::app {

// The secondary windows that the home view opens. Each window registers how it is opened and how
// it takes its cursor, so the views never change when a window is added.
enum class SecondaryWindow { Cables, About, Links, Updater };

class SecondaryWindows {
public:
    struct Entry {
        std::function<void(const QVariant& value)> open;     // shows the window modally; returns after it closed
        std::function<void(const QString& cursorFile)> init; // loads the window's cursor from the file
    };

    void add(SecondaryWindow which, Entry entry) { m_entries[which] = std::move(entry); }
    bool has(SecondaryWindow which) const { return m_entries.count(which) != 0; }

    // Open with no value; a window not built yet is simply not opened.
    void open(SecondaryWindow which, const QVariant& value = {}) const {
        if (const auto it = m_entries.find(which); it != m_entries.end() && it->second.open)
            it->second.open(value);
    }

    // Init in the fixed order Cables, About, Links, Updater, while the cursor file exists.
    void initAll(const QString& cursorFile) const {
        for (const auto& [which, entry] : m_entries)
            if (entry.init)
                entry.init(cursorFile);
    }

private:
    std::map<SecondaryWindow, Entry> m_entries; // ordered by the enum: that is the Init order
};

} // namespace phonarix::app
