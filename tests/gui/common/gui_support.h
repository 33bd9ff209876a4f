#pragma once

#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// QTRY_* macros report to QTest's own log, which gtest never sees: a timed-out QTRY passes silently
// there. gtest tests wait with this instead and assert on its answer.
template <class Predicate> bool waitUntil(Predicate predicate, int timeoutMs = 5000) {
    return QTest::qWaitFor(predicate, timeoutMs);
}

// The program resolves files/ against its working folder: each test gets a fresh one, and the
// previous folder comes back when the test ends.
class WorkFolder {
public:
    WorkFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~WorkFolder() { QDir::setCurrent(m_previous); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Receives what the desktop would open for one URL scheme, through Qt's own URL-handler mechanism.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QString scheme);
    ~UrlCatcher() override;
    UrlCatcher(const UrlCatcher&) = delete;
    UrlCatcher& operator=(const UrlCatcher&) = delete;

    QList<QUrl> opened;
    Q_INVOKABLE void open(const QUrl& url) { opened << url; }

private:
    QString m_scheme;
};
