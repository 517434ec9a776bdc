// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sync/sync_plan.h"

using namespace boramsol;

namespace {

// The header line with its CRLF, so that a log is put together by adding strings, as in H + row(1)
// + row(2). The plan does not count it as a row.
const std::string H = "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
                      "correct_actions,wrong_actions,hints_used,restarts,score\r\n";

// One whole log line of a 30 second game. The minute is padded to two digits and has to stay below
// 60 to be a time. `correct` fills both correct_actions and score, so row(3, 12) ends in
// "12,0,0,0,12" and CRLF. Equal arguments give equal bytes, which the test of identical rows
// builds on.
std::string row(int minute, int correct = 1) {
    const std::string m = (minute < 10 ? "0" : "") + std::to_string(minute);
    return "kelvory_28_boramsol,stopped,2026-12-18T10:" + m + ":00,2026-12-18T10:" + m + ":30,30,ko,0," +
           std::to_string(correct) + ",0,0,0," + std::to_string(correct) + "\r\n";
}

// Joins the batches in sending order, so that plans can be compared whatever their batch size.
std::vector<std::string> ids(const SyncPlan& plan) {
    std::vector<std::string> out;
    for (const SyncBatch& b : plan.batches)
        for (const RowDocument& d : b.docs) out.push_back(d.id);
    return out;
}

// What the server holds once every batch of the plan is acknowledged.
SyncCheckpoint after(const SyncPlan& plan, const SyncCheckpoint& known) {
    // A checkpoint counts from the log's start, so the last batch's covers the batches before it.
    // A plan without batches sends nothing and leaves `known` as it was.
    return plan.batches.empty() ? known : plan.batches.back().checkpoint;
}

}  // namespace

TEST(SyncPlan, SendsEachRowOnceInBatchesAndThenOnlyWhatCameAfter) {
    const std::string log = H + row(1) + row(2) + row(3) + row(4) + row(5);
    // Five rows in batches of at most 2 make 2 + 2 + 1.
    const SyncPlan first = plan_sync(log, "dev1", "p1", {}, 2);
    ASSERT_EQ(first.batches.size(), 3u);
    EXPECT_EQ(first.batches[0].docs.size(), 2u);
    EXPECT_EQ(first.batches[2].docs.size(), 1u);
    // `rows` is a running total, not the batch's size: the third batch has one document, yet its
    // checkpoint stands at 5.
    EXPECT_EQ(first.batches[0].checkpoint.rows, 2u);
    EXPECT_EQ(first.batches[2].checkpoint.rows, 5u);
    // False although everything is sent: an empty checkpoint holds nothing that could fail to
    // match the log.
    EXPECT_FALSE(first.from_start);
    EXPECT_EQ(first.rows, 5u);
    // A document's row is kept without its line end, so CRLF is added before it is compared with
    // the log's line.
    EXPECT_EQ(first.batches[1].docs[0].row + "\r\n", row(3));

    // Only the first batch got through: the next plan starts at its third row.
    const SyncPlan resumed = plan_sync(log, "dev1", "p1", first.batches[0].checkpoint, 2);
    // Rows 3, 4 and 5 are left, and row 3 has the id it had in the first plan: an id does not
    // depend on where the plan starts.
    ASSERT_EQ(ids(resumed).size(), 3u);
    EXPECT_EQ(ids(resumed).front(), first.batches[1].docs[0].id);

    // Empty while nothing is known. After a checkpoint of 2 rows it is the id of the second row,
    // the last one the checkpoint covers.
    EXPECT_EQ(first.last_known_id, "");
    EXPECT_EQ(resumed.last_known_id, first.batches[0].docs[1].id) << "the row the server is asked for first";
    const SyncCheckpoint all = after(first, {});
    EXPECT_TRUE(plan_sync(log, "dev1", "p1", all, 2).batches.empty()) << "nothing new, nothing sent";
    // Adding to the end leaves the five known rows as they were, so the checkpoint still matches
    // and row 6 goes alone, with the total moved on to 6.
    const SyncPlan more = plan_sync(log + row(6), "dev1", "p1", all, 2);
    ASSERT_EQ(more.batches.size(), 1u);
    EXPECT_EQ(more.batches[0].docs[0].row + "\r\n", row(6));
    EXPECT_EQ(more.batches[0].checkpoint.rows, 6u);
}

TEST(SyncPlan, IdenticalRowsAreTwoGamesAndKeepTheirIdsWhereverTheyAreSentFrom) {
    // Two games left in the same second with the same counts: two documents.
    const std::string log = H + row(1) + row(2) + row(1) + row(1);
    const SyncPlan plan = plan_sync(log, "dev1", "p1", {});
    ASSERT_EQ(plan.batches.size(), 1u);
    const auto& docs = plan.batches[0].docs;
    ASSERT_EQ(docs.size(), 4u);
    // The ordinal counts the equal rows before this one: row(1) stands at places 0, 2 and 3 and
    // gets 0, 1 and 2. Without it the three games would share one id.
    EXPECT_EQ(docs[0].ordinal, 0u);
    EXPECT_EQ(docs[2].ordinal, 1u);
    EXPECT_EQ(docs[3].ordinal, 2u);
    const std::vector<std::string> all = ids(plan);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 4u);

    const SyncCheckpoint sent = after(plan, {});
    struct Case {
        const char* what;
        std::string log;
        std::size_t new_games;
    };
    // `new_games` is how many ids of the new plan were not among the four sent. In the last case
    // the second row(1) is again ordinal 1 and so known, and only row(7) is new.
    const std::vector<Case> again = {
        {"a backup from before the last two games put back", H + row(1) + row(2), 0},
        {"the log without its header", row(1) + row(2) + row(1) + row(1), 0},
        {"a backup with a game the server never had", H + row(1) + row(2) + row(1) + row(7), 1},
    };
    for (const Case& c : again) {
        std::size_t unknown = 0;
        // ids() returns its own copies, so the loop may go on after the temporary plan is gone.
        for (const std::string& id : ids(plan_sync(c.log, "dev1", "p1", sent)))
            unknown += std::find(all.begin(), all.end(), id) == all.end() ? 1 : 0;
        EXPECT_EQ(unknown, c.new_games) << c.what;
    }
    // The backup is shorter than what was sent: everything goes again, as the same documents.
    const SyncPlan restored = plan_sync(H + row(1) + row(2), "dev1", "p1", sent);
    // The checkpoint says 4 rows and the log has 2, so it cannot match.
    EXPECT_TRUE(restored.from_start);
    EXPECT_EQ(ids(restored), std::vector<std::string>(all.begin(), all.begin() + 2));
}

TEST(SyncPlan, LineEndsDoNotMakeOtherDocuments) {
    std::string lf = H + row(1) + row(2);
    // Takes out only the CR of each pair and searches again until no pair is left.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    const SyncPlan crlf_plan = plan_sync(H + row(1) + row(2), "dev1", "p1", {});
    const SyncPlan lf_plan = plan_sync(lf, "dev1", "p1", {});
    EXPECT_EQ(ids(lf_plan), ids(crlf_plan));
    // Its checkpoint holds for the other: nothing is sent again.
    EXPECT_TRUE(plan_sync(lf, "dev1", "p1", after(crlf_plan, {})).batches.empty());
}

TEST(SyncPlan, WhatIsNoWholeRowWaitsOrIsPassedOver) {
    // A game of 12 right answers whose line is cut after the score's first digit:
    // what was written so far reads as a row of another game, with a score of 1.
    const std::string r3 = row(3, 12);
    // The line ends in "12" and CRLF. Without its last 3 characters it ends in "1", with no line
    // end.
    const std::string cut = r3.substr(0, r3.size() - 3);
    // Shows that the cut line passes as a row by itself, so the plan cannot tell from its content
    // that it is unfinished. The missing line end is the only sign.
    ASSERT_TRUE(make_row_document("dev1", "p1", cut, 0));
    const std::string log = H + row(1) + "\r\n" + "not,a,row\r\n" + H + row(2) + cut;
    const SyncPlan plan = plan_sync(log, "dev1", "p1", {});
    EXPECT_EQ(plan.rows, 2u) << "the header twice and a blank line are no rows; the cut-off line waits";
    // Only "not,a,row" counts here. The blank line, the second header and the waiting line do not.
    EXPECT_EQ(plan.passed_over, 1u);
    // Once the line is whole it goes, and only it.
    const SyncPlan later = plan_sync(log + r3.substr(r3.size() - 3), "dev1", "p1", after(plan, {}));
    ASSERT_EQ(later.batches.size(), 1u);
    ASSERT_EQ(later.batches[0].docs.size(), 1u);
    EXPECT_EQ(later.batches[0].docs[0].row + "\r\n", r3);
}

TEST(SyncPlan, ACheckpointThatDoesNotMatchSendsEverythingAgain) {
    const std::string log = H + row(1) + row(2) + row(3);
    // Covers all 3 rows of dev1 and p1. Each case below changes the log, the owner, the count or
    // the digest, and any one of these is enough to make it useless.
    const SyncCheckpoint sent = after(plan_sync(log, "dev1", "p1", {}), {});
    struct Case {
        const char* what;
        std::string log, device, player;
        SyncCheckpoint known;
    };
    // The second and third cases keep the log byte for byte, so the digest has to depend on device
    // and player too. The last one pairs the digest of three rows with a count of two.
    const std::vector<Case> cases = {
        {"another log in its place", H + row(4) + row(2) + row(3), "dev1", "p1", sent},
        {"another player's checkpoint", log, "dev1", "p2", sent},
        {"another device's checkpoint", log, "dev2", "p1", sent},
        {"a checkpoint past the log's end", log, "dev1", "p1", {9, sent.digest}},
        {"a digest that is not the log's", log, "dev1", "p1", {2, sent.digest}},
    };
    for (const Case& c : cases) {
        const SyncPlan p = plan_sync(c.log, c.device, c.player, c.known);
        EXPECT_TRUE(p.from_start) << c.what;
        EXPECT_EQ(p.last_known_id, "") << c.what;
        EXPECT_EQ(ids(p).size(), 3u) << c.what;
    }
    // With no rows there is no batch at all, rather than one empty batch.
    EXPECT_TRUE(plan_sync("", "dev1", "p1", {}).batches.empty());
    EXPECT_TRUE(plan_sync(H, "dev1", "p1", {}).batches.empty());
}

TEST(SyncCheckpoint, ItsTextReadsBackAndNothingElseDoes) {
    const SyncPlan plan = plan_sync(H + row(1), "dev1", "p1", {});
    const SyncCheckpoint c = plan.batches.at(0).checkpoint;
    EXPECT_EQ(read_checkpoint(checkpoint_text(c)), c);
    EXPECT_EQ(read_checkpoint(checkpoint_text({})), SyncCheckpoint{});
    // The strict form keeps one text for each checkpoint: a zero count with a digest, a leading
    // zero, a sign, a trailing space, a digest one character short and one that is not hexadecimal
    // are all refused, as is a count of eleven digits.
    for (const std::string& bad : {std::string(""), std::string("1"), std::string("0 ") + c.digest, "01 " + c.digest,
                                  "1 " + c.digest.substr(1), "1 " + c.digest + " ", "-1 " + c.digest,
                                  "1 " + std::string(64, 'G'), std::string("99999999999 ") + c.digest})
        EXPECT_FALSE(read_checkpoint(bad)) << bad;
}

TEST(SyncReply, OnlyAnAnswerAboutExactlyTheBatchMovesTheCheckpoint) {
    // Batches of 2: `a` and `b` are in the batch that is answered, while `other` is a real id from
    // the next one.
    const SyncPlan plan = plan_sync(H + row(1) + row(2) + row(3), "dev1", "p1", {}, 2);
    const SyncBatch& batch = plan.batches.at(0);
    const std::string a = batch.docs[0].id, b = batch.docs[1].id, other = plan.batches.at(1).docs[0].id;
    const SyncCheckpoint before{};
    struct Case {
        const char* what;
        int status;
        std::string body;
        SyncReplyKind kind;
        std::vector<std::string> refused;
    };
    // `rest` is put in as raw JSON members, so a case can give a member the wrong type.
    const auto entry = [](const std::string& id, const std::string& rest) {
        return "{\"id\":\"" + id + "\"," + rest + "}";
    };
    // A document the answer does not list counts as stored, so "[]" is full success, while one bad
    // entry decides for the whole batch. The huge answer is a well-formed empty list with a
    // mebibyte of spaces, so it fails by its size and not its syntax.
    const std::vector<Case> cases = {
        {"every document stored (the answer lists none)", 201, "[]", SyncReplyKind::STORED, {}},
        {"each listed as stored", 201, "[" + entry(a, "\"ok\":true,\"rev\":\"1-x\"") + "," + entry(b, "\"ok\":true") + "]",
         SyncReplyKind::STORED, {}},
        {"one refused by the rules", 201, "[" + entry(b, "\"error\":\"forbidden\",\"reason\":\"no\"") + "]",
         SyncReplyKind::REFUSED, {b}},
        {"a server error for one", 201, "[" + entry(a, "\"error\":\"unknown_error\"") + "]", SyncReplyKind::FAILED, {}},
        {"no room for one", 201, "[" + entry(a, "\"error\":\"insufficient_storage\"") + "]", SyncReplyKind::FULL, {}},
        {"a document that was not sent", 201, "[" + entry(other, "\"ok\":true") + "]", SyncReplyKind::FAILED, {}},
        {"an entry that says nothing", 201, "[" + entry(a, "\"ok\":false") + "]", SyncReplyKind::FAILED, {}},
        {"an error that is not a word", 201, "[" + entry(a, "\"error\":1") + "]", SyncReplyKind::FAILED, {}},
        {"an object, not a list", 201, "{\"ok\":true}", SyncReplyKind::FAILED, {}},
        {"junk", 200, "<html>proxy error</html>", SyncReplyKind::FAILED, {}},
        {"a huge answer", 201, "[" + std::string(1 << 20, ' ') + "]", SyncReplyKind::FAILED, {}},
        {"a wrong or revoked code", 401, "{\"error\":\"unauthorized\"}", SyncReplyKind::UNAUTHORIZED, {}},
        {"not a member", 403, "{\"error\":\"forbidden\"}", SyncReplyKind::REFUSED, {}},
        {"the server's disk is full", 507, "", SyncReplyKind::FULL, {}},
        {"a request too large", 413, "", SyncReplyKind::FULL, {}},
        {"a server error", 500, "{\"error\":\"unknown_error\"}", SyncReplyKind::FAILED, {}},
        {"a redirect", 302, "", SyncReplyKind::FAILED, {}},
    };
    for (const Case& c : cases) {
        const SyncReply r = read_batch_reply(c.status, c.body, batch, before);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.refused, c.refused) << c.what;
        // Even when just one of two documents is refused the checkpoint stays put. Sending the
        // other again does no harm, since it keeps its id.
        EXPECT_EQ(r.checkpoint, c.kind == SyncReplyKind::STORED ? batch.checkpoint : before) << c.what;
    }
}
