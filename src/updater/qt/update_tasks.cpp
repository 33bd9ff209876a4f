#include "updater/qt/update_tasks.h"

#include "ui/threading/gui_handoff.h"
#include "updater/update_list_fetch.h"

namespace phonarix::updater {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

RefreshTask::RefreshTask(QObject* parent) : QObject(parent) {}

RefreshTask::~RefreshTask() {
    // Released first, so a worker waiting on the GUI thread is let go before the join.
    ui::handoff::release(this);
    m_worker.cancel();
    m_worker.join();
}

bool RefreshTask::start(const std::string& server, const TransferSettings& settings) {
    if (m_running)
        return false;
    m_running = m_worker.start([this, server, settings](const std::atomic<bool>& cancel) {
        UpdateListResult result = fetchUpdateList(server, cancel, settings);
        if (const auto box = messageFor(result.outcome)) {
            ui::handoff::postAndWait(this, [this, box] { emit message(text(kErrorTitle), text(*box)); });
        } else if (result.text) {
            QByteArray list(result.text->data(), static_cast<qsizetype>(result.text->size()));
            result.text.reset();
            ui::handoff::postAndWait(this, [this, &list] { emit listReady(list); });
        }
        ui::handoff::postAndWait(this, [this] {
            m_running = false;
            emit ended();
        });
    });
    return m_running;
}

void RefreshTask::cancel() {
    m_worker.cancel();
}

// Hands each batch event to the GUI thread and waits for it there.
class DownloadTask::Events : public BatchEvents {
public:
    explicit Events(DownloadTask& task) : m_task(task) {}

    void showForSize(std::uint64_t size) override {
        ui::handoff::postAndWait(&m_task, [this, size] { emit m_task.showForSize(size); });
    }
    void progress(std::uint64_t received) override {
        ui::handoff::postAndWait(&m_task, [this, received] { emit m_task.progress(received); });
    }
    void installed(const std::string& name, std::uint64_t bytes) override {
        ui::handoff::postAndWait(&m_task, [this, &name, bytes] { emit m_task.installed(text(name), bytes); });
    }
    void failed(const std::string& name, std::string_view reason) override {
        ui::handoff::postAndWait(&m_task, [this, &name, reason] { emit m_task.failed(text(name), text(reason)); });
    }
    void message(std::string_view title, std::string_view body) override {
        ui::handoff::postAndWait(&m_task, [this, title, body] { emit m_task.message(text(title), text(body)); });
    }
    void ended(bool complete) override {
        ui::handoff::postAndWait(&m_task, [this, complete] {
            m_task.m_running = false;
            emit m_task.ended(complete);
        });
    }

private:
    DownloadTask& m_task;
};

DownloadTask::DownloadTask(QObject* parent) : QObject(parent) {}

DownloadTask::~DownloadTask() {
    ui::handoff::release(this);
    m_worker.cancel();
    m_worker.join();
}

bool DownloadTask::start(BatchRequest request) {
    if (m_running || request.names.empty())
        return false;
    m_running = m_worker.start([this, request = std::move(request)](const std::atomic<bool>& cancel) {
        Events events(*this);
        runDownloadBatch(request, events, cancel);
    });
    return m_running;
}

void DownloadTask::cancel() {
    m_worker.cancel();
}

} // namespace phonarix::updater
