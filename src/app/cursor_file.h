#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace phonarix::app {

// The cursor file that the windows load their cursor from while the program starts. It is written as a
// fresh file beside the name and renamed over it: whatever already stands at the name (a link to someone
// else's file, the file of another copy starting at the same moment) is replaced, never written through,
// and a reader sees either the old file or the whole new one.
class CursorFile {
public:
    explicit CursorFile(QString path);
    ~CursorFile();
    CursorFile(const CursorFile&) = delete;
    CursorFile& operator=(const CursorFile&) = delete;

    // False when the folder is missing or not writable; nothing is left behind then.
    bool write(const QByteArray& bytes);

    // Removes the name while it still holds the file we wrote; another copy's newer file stays for it.
    void remove();

    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QTemporaryFile> m_written; // kept open: it identifies our file after the rename
};

} // namespace phonarix::app
