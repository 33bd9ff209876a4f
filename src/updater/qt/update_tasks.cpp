#include "updater/qt/update_tasks.h"

#include "modules/update_list.h"
#include "ui/threading/gui_handoff.h"
#include "updater/update_list_fetch.h"

#include <memory>

namespace phonarix::updater {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

WorkerTask::WorkerTask(QObject* parent) : QObject(parent) {}

WorkerTask::~WorkerTask() {
    // Released first, so a worker waiting on the GUI thread is let go before the join.
    ui::handoff::release(this);
    m_worker.cancel();
    m_worker.join();
}

void WorkerTask::cancel() {
    if (!m_busy) {
        return;
    }
    m_cancelled = true;
    m_worker.cancel();
}

bool WorkerTask::run(Job job, std::function<void()> ended) {
    if (m_busy && (!m_cancelled || m_next)) {
        return false;
    }
    m_next = Run{std::move(job), std::move(ended)};
    if (!m_busy) {
        startNext();
    }
    return true;
}

void WorkerTask::startNext() {
    Run next = std::move(*m_next);
    m_next.reset();
    m_busy = true;
    m_cancelled = false;
    m_worker.start([this, job = std::move(next.job), ended = std::move(next.ended)](const std::atomic<bool>& cancel) {
        job(cancel);
        // Not waited for: by the time it runs, the job has returned and only the thread's exit is left.
        ui::handoff::post(this, [this, ended] { finished(ended); });
    });
}

void WorkerTask::finished(const std::function<void()>& ended) {
    m_worker.join();
    if (m_next) {
        startNext();
        return;
    }
    m_busy = false;
    ended();
}

RefreshTask::RefreshTask(QObject* parent) : WorkerTask(parent) {}

RefreshTask::~RefreshTask() = default;

bool RefreshTask::start(const std::string& server, const std::filesystem::path& folder,
                        const TransferSettings& settings) {
    return run(
        [this, server, folder, settings](const std::atomic<bool>& cancel) {
            UpdateListResult result = fetchUpdateList(server, cancel, settings);
            if (const auto box = messageFor(result.outcome)) {
                ui::handoff::postAndWait(this, [this, box] { emit message(text(kErrorTitle), text(*box)); });
            } else if (result.text) {
                // The local headers are read here, so the GUI thread never waits on the disk for them.
                std::vector<OfferStatus> statuses;
                for (const OfferComparison& comparison :
                     compareOffers(modules::parseUpdateList(*result.text), folder, cancel)) {
                    statuses.push_back(comparison.status);
                }
                QByteArray list(result.text->data(), static_cast<qsizetype>(result.text->size()));
                result.text.reset();
                ui::handoff::postAndWait(this, [this, &list, &statuses] {
                    if (!cancelled()) {
                        emit listReady(list, statuses);
                    }
                });
            }
        },
        [this] { emit ended(); });
}

// Hands each batch event to the GUI thread and waits for it there; the end is the task's own.
class DownloadTask::Events : public BatchEvents {
public:
    Events(DownloadTask& task, bool& complete) : m_task(task), m_complete(complete) {}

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
    void ended(bool complete) override { m_complete = complete; }

private:
    DownloadTask& m_task;
    bool& m_complete;
};

DownloadTask::DownloadTask(QObject* parent) : WorkerTask(parent) {}

DownloadTask::~DownloadTask() = default;

bool DownloadTask::start(BatchRequest request) {
    if (request.names.empty()) {
        return false;
    }
    // Written by the worker before it hands the end over, read on the GUI thread after.
    auto complete = std::make_shared<bool>(false);
    return run(
        [this, request = std::move(request), complete](const std::atomic<bool>& cancel) {
            Events events(*this, *complete);
            runDownloadBatch(request, events, cancel);
        },
        [this, complete] { emit ended(*complete); });
}

} // namespace phonarix::updater
