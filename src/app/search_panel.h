#pragma once

#include "search/index.h"

#include <QFrame>
#include <QPointer>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace phonarix::app {

class SearchService;

// The search panel over the home view's topic buttons: a field and the results of what it holds, each result its
// document's title and snippet with the matches in bold. Results follow the typing; Up and Down move through
// them, Enter or a click opens one (`chosen`), Esc closes the panel (`closed`). Tab stays in the field: the panel
// covers the topic buttons. Hidden until opened; the focus goes back where it was when it hides.
class SearchPanel : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPanel)
public:
    static constexpr const char* kNothingFound = "Ничего не найдено";

    SearchPanel(QWidget* window, SearchService& service);
    ~SearchPanel() override;

    void open();
    void close();

    QLineEdit& field() { return *m_field; }
    QListWidget& list() { return *m_list; }
    QLabel& nothingFound() { return *m_nothing; }
    const std::vector<search::Result>& results() const { return m_results; }
    // The query whose results are shown.
    const QString& shownQuery() const { return m_shownQuery; }

signals:
    void chosen(const search::Result& result, const QString& query);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showResults(const QString& query, const std::vector<search::Result>& results);
    void choose(int row);
    void hideGivingFocusBack();

    SearchService& m_service;
    QLineEdit* m_field;
    QListWidget* m_list;
    QLabel* m_nothing;
    std::vector<search::Result> m_results;
    QString m_shownQuery;
    QPointer<QWidget> m_focusBefore; // where the focus was when the panel opened; it goes back there
};

// Rich text of a snippet: its matches (in code points) bold, the rest escaped.
QString snippetHtml(const search::Result& result);

} // namespace phonarix::app
