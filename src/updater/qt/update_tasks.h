#pragma once

#include "core/worker.h"
#include "updater/download_batch.h"
#include "updater/http_transfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <string>

namespace phonarix::updater {

// The updater's two background jobs, each on a worker of its own. Every event of the worker reaches the GUI
// thread through the hand-off, and the worker waits there until the signal's receivers have returned (so a message
// box holds the worker, as the transfer's events do). A job runs once at a time: start() refuses while one runs.
// The destructor releases the hand-off, cancels and joins: quitting mid-transfer ends within about a second, the
// staging file removed. GUI thread only.

class RefreshTask : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshTask)

public:
    explicit RefreshTask(QObject* parent = nullptr);
    ~RefreshTask() override;

    // Fetches and decodes the update list of `server`; false while a fetch runs.
    bool start(const std::string& server, const TransferSettings& settings);
    bool busy() const { return m_running; }
    // Asks the running fetch to stop; it ends without a list.
    void cancel();

signals:
    // The decoded list: Windows-1251 table text.
    void listReady(const QByteArray& text);
    void message(const QString& title, const QString& text);
    void ended();

private:
    bool m_running = false;
    core::Worker m_worker; // last: joined before the rest goes
};

class DownloadTask : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadTask)

public:
    explicit DownloadTask(QObject* parent = nullptr);
    ~DownloadTask() override;

    // Runs the batch; false while one runs or when it has no names.
    bool start(BatchRequest request);
    bool busy() const { return m_running; }
    void cancel();

signals:
    void showForSize(quint64 size);
    void progress(quint64 received);
    void installed(const QString& name, quint64 bytes);
    void failed(const QString& name, const QString& reason);
    void message(const QString& title, const QString& text);
    void ended(bool complete);

private:
    class Events;

    bool m_running = false;
    core::Worker m_worker; // last: joined before the rest goes
};

} // namespace phonarix::updater
