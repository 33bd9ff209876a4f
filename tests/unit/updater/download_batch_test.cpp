#include "http_server.h"
#include "module_writer.h"
#include "modules/lzma_decoder.h"
#include "scratch_dir.h"
#include "updater/download_batch.h"
#include "updater/update_list_fetch.h"
#include "updater/update_server.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace phonarix::updater;
namespace fs = std::filesystem;
using phonarix::modules::testing::Bytes;
using phonarix::modules::testing::bytesOf;
using phonarix::modules::testing::moduleWithPayload;
using phonarix::modules::testing::moduleWithStream;
using phonarix::modules::testing::readFile;
using phonarix::modules::testing::ScratchDir;
using phonarix::modules::testing::textOf;
using phonarix::modules::testing::writeFile;
using phonarix::testing::Answer;
using phonarix::testing::RawHttpServer;
using phonarix::testing::TestHttpServer;

namespace {

class RecordingEvents : public BatchEvents {
public:
    void showForSize(std::uint64_t size) override { log.push_back("show " + std::to_string(size)); }
    void progress(std::uint64_t received) override { lastProgress = received; }
    void installed(const std::string& name, std::uint64_t bytes) override {
        log.push_back("installed " + name + " " + std::to_string(bytes));
    }
    void failed(const std::string& name, std::string_view) override { log.push_back("failed " + name); }
    void message(std::string_view title, std::string_view text) override {
        log.push_back("message " + std::string(title) + ": " + std::string(text));
    }
    void ended(bool complete) override { log.push_back(complete ? "ended" : "ended early"); }

    std::vector<std::string> log;
    std::uint64_t lastProgress = 0;
};

const std::atomic<bool> kGoOn{false};

TransferSettings quick() {
    TransferSettings settings;
    settings.connectTimeout = std::chrono::milliseconds(2000);
    settings.stallTime = std::chrono::seconds(1);
    return settings;
}

std::string moduleText(std::string_view payload, std::uint8_t version = 2) {
    return textOf(moduleWithPayload(payload, 0, {version, 0, 0}));
}

// A working folder with files/ holding the old modules.
class DownloadBatch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        writeFile("files/faq.pxm", m_oldFaq);
        writeFile("files/links.pxm", m_oldLinks);
    }

    std::vector<std::string> run(const std::string& server, std::vector<std::string> names) {
        RecordingEvents events;
        runDownloadBatch({server, "files", std::move(names), quick()}, events, kGoOn);
        m_lastProgress = events.lastProgress;
        return events.log;
    }

    void expectOldModulesIntact() {
        EXPECT_EQ(readFile("files/faq.pxm"), m_oldFaq);
        EXPECT_EQ(readFile("files/links.pxm"), m_oldLinks);
        expectNoStagingLeft();
    }
    static void expectNoStagingLeft() {
        for (const auto& entry : fs::directory_iterator("files"))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }

    ScratchDir m_dir;
    Bytes m_oldFaq = moduleWithPayload("old faq", 2, {1, 0, 0});
    Bytes m_oldLinks = moduleWithPayload("old#links", 3, {1, 0, 0});
    std::uint64_t m_lastProgress = 0;
};

} // namespace

TEST_F(DownloadBatch, TickedRowsAreFetchedInOrderAndReplaceTheirFiles) {
    TestHttpServer server;
    const std::string faq = moduleText("new faq");
    const std::string cda = moduleText(phonarix::modules::testing::incompressible(5000));
    server.answer("/phonarix/upd/faq.pxm", Answer::of(faq));
    server.answer("/phonarix/upd/cda.pxm", Answer::chunkedOf(cda));

    const auto queue = downloadQueue({"faq.pxm", "links.pxm", "cda.pxm"}, {true, false, true});
    ASSERT_EQ(queue, (std::vector<std::string>{"faq.pxm", "cda.pxm"}));
    const auto log = run(server.base(), queue);

    EXPECT_EQ(log, (std::vector<std::string>{"show " + std::to_string(faq.size()),
                                             "installed faq.pxm " + std::to_string(faq.size()), "show 0",
                                             "installed cda.pxm " + std::to_string(cda.size()), "ended"}));
    EXPECT_EQ(m_lastProgress, cda.size());
    EXPECT_EQ(server.log(), (std::vector<std::string>{"GET /phonarix/upd/faq.pxm", "GET /phonarix/upd/faq.pxm",
                                                      "GET /phonarix/upd/cda.pxm", "GET /phonarix/upd/cda.pxm"}));
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].userAgent, std::string(kSizeQueryAgent));
    EXPECT_EQ(requests[1].userAgent, std::string(kTransferAgent));
    EXPECT_EQ(textOf(readFile("files/faq.pxm")), faq);
    EXPECT_EQ(textOf(readFile("files/cda.pxm")), cda);
    EXPECT_EQ(readFile("files/links.pxm"), m_oldLinks);
    expectNoStagingLeft();
}

TEST_F(DownloadBatch, EveryFailureLeavesTheOldModuleAndTheBatchGoesOn) {
    TestHttpServer server;
    const std::string good = moduleText("fine links");
    server.answer("/phonarix/upd/links.pxm", Answer::of(good));
    const std::string corrupt = [] {
        std::string module = moduleText(phonarix::modules::testing::incompressible(4000));
        module[module.size() / 2] ^= 0x55;
        module.resize(module.size() - 100);
        return module;
    }();
    const std::vector<std::pair<const char*, Answer>> answers{
        {"not found with a body", Answer::of(moduleText("error page that looks like a module"), 404)},
        {"server error", Answer::of("<html>500</html>", 500)},
        {"not a module", Answer::of("<html>welcome</html>")},
        {"signature but no stream", Answer::of(textOf(moduleWithStream(bytesOf("garbage stream bytes"))))},
        {"stream that fails to decode", Answer::of(corrupt)},
        {"empty body", Answer::of("")},
    };
    for (const auto& [what, answer] : answers) {
        SCOPED_TRACE(what);
        server.answer("/phonarix/upd/faq.pxm", answer);
        const auto log = run(server.base(), {"faq.pxm", "links.pxm"});
        ASSERT_EQ(log.size(), 5u);
        EXPECT_EQ(log[1], "failed faq.pxm");
        EXPECT_EQ(log[3], "installed links.pxm " + std::to_string(good.size()));
        EXPECT_EQ(log[4], "ended");
        EXPECT_EQ(readFile("files/faq.pxm"), m_oldFaq);
        expectNoStagingLeft();
        writeFile("files/links.pxm", m_oldLinks);
    }
}

TEST_F(DownloadBatch, BodiesThatBreakOffOrStallLeaveTheOldModule) {
    const std::string module = moduleText(phonarix::modules::testing::incompressible(6000));
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(module.size()) + "\r\n\r\n";
    for (const bool keepOpen : {false, true}) {
        RawHttpServer raw(head + module.substr(0, module.size() / 2), keepOpen);
        const auto log = run(raw.base(), {"faq.pxm"});
        EXPECT_EQ(log, (std::vector<std::string>{"show " + std::to_string(module.size()), "failed faq.pxm", "ended"}));
        expectOldModulesIntact();
    }
    RawHttpServer malformed("HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n" + module);
    EXPECT_EQ(run(malformed.base(), {"faq.pxm"}).at(1), "failed faq.pxm");
    expectOldModulesIntact();
}

TEST_F(DownloadBatch, UnreachableServerShowsOneMessageAndStops) {
    const std::string server = "http://127.0.0.1:" + std::to_string(phonarix::testing::unusedPort());
    const auto log = run(server, {"faq.pxm", "links.pxm"});
    EXPECT_EQ(log, (std::vector<std::string>{"show 0", "message Error: Can't open URL!", "ended early"}));
    expectOldModulesIntact();
}

TEST_F(DownloadBatch, AModuleOverThePayloadCapFails) {
    TestHttpServer server;
    // A stream whose stored size is past the cap: the trial decode refuses it before decoding anything.
    Bytes stream = phonarix::modules::encodeLzmaAlone(bytesOf("small"));
    const std::uint64_t huge = phonarix::modules::kMaxPayload + 1;
    for (int i = 0; i < 8; ++i)
        stream[5 + i] = static_cast<std::uint8_t>(huge >> (8 * i));
    server.answer("/phonarix/upd/faq.pxm", Answer::of(textOf(moduleWithStream(stream))));
    EXPECT_EQ(run(server.base(), {"faq.pxm"}).at(1), "failed faq.pxm");
    expectOldModulesIntact();
}

TEST_F(DownloadBatch, AFolderThatCannotTakeTheFileFailsWithoutARequest) {
    TestHttpServer server;
    server.answer("/phonarix/upd/faq.pxm", Answer::of(moduleText("new")));
    fs::remove_all("files");
    EXPECT_EQ(run(server.base(), {"faq.pxm"}), (std::vector<std::string>{"failed faq.pxm", "ended"}));
    EXPECT_FALSE(fs::exists("files"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadBatch, ASymbolicLinkAtTheTargetIsReplacedNotWrittenThrough) {
    TestHttpServer server;
    const std::string fresh = moduleText("new faq");
    server.answer("/phonarix/upd/faq.pxm", Answer::of(fresh));
    const Bytes outside = bytesOf("a file elsewhere");
    writeFile("elsewhere.txt", outside);
    fs::remove("files/faq.pxm");
    fs::create_symlink("../elsewhere.txt", "files/faq.pxm");

    EXPECT_EQ(run(server.base(), {"faq.pxm"}).at(1), "installed faq.pxm " + std::to_string(fresh.size()));
    EXPECT_FALSE(fs::is_symlink("files/faq.pxm"));
    EXPECT_EQ(textOf(readFile("files/faq.pxm")), fresh);
    EXPECT_EQ(readFile("elsewhere.txt"), outside);
}

TEST_F(DownloadBatch, OnlyTickedBareNamesAreQueued) {
    const std::vector<std::string> names{"../faq.pxm", "", ".x.pxm", "sub/cda.pxm", "links.pxm", "faq.txt", "faq.pxm"};
    EXPECT_EQ(downloadQueue(names, std::vector<bool>(names.size(), true)),
              (std::vector<std::string>{"links.pxm", "faq.pxm"}));
    EXPECT_EQ(downloadQueue(names, {true, true, true, true, false}), std::vector<std::string>{});
}

TEST(UpdateListFetch, DecodesTheListAndIgnoresWhatDoesNotDecode) {
    TestHttpServer server;
    const std::string text = "faq.pxm#FAQ#1.0.0#100\r\n";
    const Bytes list = phonarix::modules::encodeLzmaAlone(bytesOf(text));
    server.answer("/phonarix/upd/updates.pxm", Answer::of(textOf(list)));
    const UpdateListResult fetched = fetchUpdateList(server.base(), kGoOn, quick());
    EXPECT_EQ(fetched.outcome, TransferOutcome::Finished);
    EXPECT_EQ(fetched.text, text);

    server.answer("/phonarix/upd/updates.pxm", Answer::of(textOf(moduleWithStream(list))));
    const UpdateListResult withSignature = fetchUpdateList(server.base(), kGoOn, quick());
    EXPECT_EQ(withSignature.outcome, TransferOutcome::Finished);
    EXPECT_FALSE(withSignature.text);

    server.answer("/phonarix/upd/updates.pxm", Answer::of(textOf(list), 404));
    EXPECT_EQ(fetchUpdateList(server.base(), kGoOn, quick()).outcome, TransferOutcome::BadStatus);

    const std::string big(kMaxUpdateList + 1, 'a');
    server.answer("/phonarix/upd/updates.pxm", Answer::of(textOf(phonarix::modules::encodeLzmaAlone(bytesOf(big), 0))));
    EXPECT_EQ(fetchUpdateList(server.base(), kGoOn, quick()).outcome, TransferOutcome::TooLarge);

    const std::string unreachable = "http://127.0.0.1:" + std::to_string(phonarix::testing::unusedPort());
    EXPECT_EQ(fetchUpdateList(unreachable, kGoOn, quick()).outcome, TransferOutcome::CantOpenUrl);
}
