// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sync/couch_client.h"
#include "sync/sync_json.h"

using namespace boramsol;

namespace {

// The header line a log starts with, with its CRLF. The tests build a log as H + rows(n), and H
// alone stands for a log that has no game in it yet.
const std::string H = "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
                      "correct_actions,wrong_actions,hints_used,restarts,score\r\n";

// Row i starts at minute i of one day, with hour and minute padded to two digits: i = 75 gives
// 01:15:00 to 01:15:30, which agrees with the duration of 30. No two rows are alike up to 1440 of
// them. Past that the hour would reach 24, so the start would no longer be a time of day.
std::string rows(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const std::string m = (i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
        const std::string h = (i / 60 < 10 ? "0" : "") + std::to_string(i / 60);
        out += "kelvory_28_boramsol,stopped,2026-12-18T" + h + ":" + m + ":00,2026-12-18T" + h + ":" + m +
               ":30,30,ko,0,1,0,0,0,1\r\n";
    }
    return out;
}

// One request as the transport was asked for it. A GET is recorded with an empty body.
struct Request {
    std::string method, path, body;
};

// A server of the test's making: each request goes to `answer`, which sees every
// request so far.
class FakeTransport final : public HttpTransport {
public:
    // Has to be set before the first request: calling an empty std::function throws.
    std::function<HttpResult(const Request&)> answer;
    // In the order they were made. A request is added before `answer` is called, so
    // requests.size() seen from inside `answer` counts the one being answered, and the first
    // request sees 1.
    std::vector<Request> requests;

    // The account and the stop signal are ignored here, so these tests see which paths and bodies
    // are asked for, but not with which credentials.
    HttpResult get(const CouchAccount&, std::string_view path, StopSignal) override {
        requests.push_back({"GET", std::string(path), ""});
        return answer(requests.back());
    }
    // Path and body are copied out of their views, because the tests look at them after the
    // sender's own strings may be gone.
    HttpResult post_json(const CouchAccount&, std::string_view path, std::string_view body,
                         StopSignal) override {
        requests.push_back({"POST", std::string(path), std::string(body)});
        return answer(requests.back());
    }
};

// The _id of each document in a _bulk_docs body, in the order sent. A body that is no JSON or has
// no "docs" gives an empty list, so a count check on the result fails instead of the test
// crashing.
std::vector<std::string> ids_in(const std::string& bulk_body) {
    std::vector<std::string> ids;
    const std::optional<JsonValue> body = parse_json(bulk_body);
    if (!body || !body->find("docs")) return ids;
    for (const JsonValue& doc : body->find("docs")->items) ids.push_back(doc.find("_id")->text);
    return ids;
}

// CouchDB's answer to a _bulk_docs request that stored everything, but for `refuse`.
HttpResult stored(const Request& r, const std::string& refuse = "") {
    // The answer is put together as text. A size above 1 means something already follows the
    // opening bracket, so a comma is due before the next entry.
    std::string body = "[";
    for (const std::string& id : ids_in(r.body)) {
        if (body.size() > 1) body += ",";
        // The refused document gets an error entry among the ok ones while the request as a whole
        // still answers 201. The sender therefore can't learn of it from the status and has to
        // read the entries.
        body += id == refuse ? "{\"id\":\"" + id + "\",\"error\":\"forbidden\",\"reason\":\"no\"}"
                             : "{\"ok\":true,\"id\":\"" + id + "\",\"rev\":\"1-x\"}";
    }
    return {SyncFailure::NONE, 201, body + "]"};
}

// The address goes through read_server_address and its result is dereferenced at once, so it must
// be one that function accepts.
CouchAccount account() {
    AddressProblem problem;
    return {*read_server_address("https://couch.example.org/family", problem), "tablet-1", "pw"};
}

// What one pass returned, next to the checkpoints it handed to its save callback, in the order
// they came.
struct Sent {
    SendResult result;
    std::vector<SyncCheckpoint> saved;
};

// Runs one pass for device "tablet-1" and player "p1". The tests call plan_sync with the same two
// ids, and must, since both go into a row's id: with others the planned ids and checkpoints would
// not match the sent ones. The default `known` is an empty checkpoint, so the whole log counts as
// new.
Sent send(FakeTransport& t, const std::string& log, const SyncCheckpoint& known = {},
          const CouchAccount& a = account()) {
    Sent s;
    s.result = send_player_rows(t, a, "tablet-1", "p1", log, known,
                                [&](const SyncCheckpoint& c) { s.saved.push_back(c); });
    return s;
}

}  // namespace

// Each address is split into an origin and a database path. Scheme and host come back in lower
// case, a port is kept, and a slash at the end of the path is dropped: the mixed-case entry with
// port 6984 comes back with a small-letter origin, still with :6984, and a database without the
// last slash. For a refused address the expected origin and database are left empty and are not
// compared.
TEST(ServerAddress, HttpsAnywhereAndPlainHttpOnlyToThisComputer) {
    struct Case {
        const char* url;
        AddressProblem problem;
        const char* origin;
        const char* database;
    };
    const Case cases[] = {
        {"https://couch.example.org/family", AddressProblem::NONE, "https://couch.example.org", "/family"},
        {"HTTPS://Couch.Example.ORG:6984/boramsol-family/", AddressProblem::NONE, "https://couch.example.org:6984",
         "/boramsol-family"},
        {"https://nas.local/couch/family", AddressProblem::NONE, "https://nas.local", "/couch/family"},
        {"http://localhost:5984/family", AddressProblem::NONE, "http://localhost:5984", "/family"},
        {"http://127.0.0.1:5984/family", AddressProblem::NONE, "http://127.0.0.1:5984", "/family"},
        {"http://[::1]:5984/family", AddressProblem::NONE, "http://[::1]:5984", "/family"},
        {"https://[2001:db8::1]/family", AddressProblem::NONE, "https://[2001:db8::1]", "/family"},
        // Plain http to anything but this computer, however near it looks.
        {"http://couch.example.org/family", AddressProblem::PLAIN_HTTP, "", ""},
        {"http://127.0.0.2/family", AddressProblem::PLAIN_HTTP, "", ""},
        {"http://localhost.example.org/family", AddressProblem::PLAIN_HTTP, "", ""},
        {"http://192.168.0.10:5984/family", AddressProblem::PLAIN_HTTP, "", ""},
        // Not an address of a database.
        {"https://admin:pw@couch.example.org/family", AddressProblem::MALFORMED, "", ""},
        {"http://localhost@couch.example.org/family", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org/family?x=1", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org/family#x", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org/", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org/a/../b", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org:0/family", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org:70000/family", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org:/family", AddressProblem::MALFORMED, "", ""},
        {"https://couch example.org/family", AddressProblem::MALFORMED, "", ""},
        {"https://couch.example.org/fam\nily", AddressProblem::MALFORMED, "", ""},
        {"ftp://couch.example.org/family", AddressProblem::MALFORMED, "", ""},
        {"couch.example.org/family", AddressProblem::MALFORMED, "", ""},
        {"https:///family", AddressProblem::MALFORMED, "", ""},
        {"", AddressProblem::MALFORMED, "", ""},
    };
    for (const Case& c : cases) {
        AddressProblem problem = AddressProblem::NONE;
        const std::optional<ServerAddress> a = read_server_address(c.url, problem);
        EXPECT_EQ(problem, c.problem) << c.url;
        // There is a value exactly when the problem is NONE. ASSERT rather than EXPECT, as the
        // lines after it rely on the two agreeing.
        ASSERT_EQ(a.has_value(), c.problem == AddressProblem::NONE) << c.url;
        if (a) {
            EXPECT_EQ(a->origin, c.origin) << c.url;
            EXPECT_EQ(a->database, c.database) << c.url;
        }
    }
}

// Both servers are filled in field by field, past read_server_address, so the refusal has to come
// from send_player_rows itself: once for plain http to another host, once for a database path with
// a query in it.
TEST(SendPlayerRows, AnAddressNotAcceptedIsRefusedBeforeAnyRequest) {
    FakeTransport t;
    // An answer is given although none should be asked for, so that a stray request shows up in
    // the count at the end and not as an exception from an empty function.
    t.answer = [](const Request&) { return HttpResult{SyncFailure::NONE, 201, "[]"}; };
    CouchAccount plain = account();
    plain.server = {"http://couch.example.org", "/family", false};
    EXPECT_EQ(send(t, H + rows(2), {}, plain).result.failure, SyncFailure::ADDRESS_REFUSED);
    CouchAccount odd = account();
    odd.server.database = "/family?x=1";
    EXPECT_EQ(send(t, H + rows(2), {}, odd).result.failure, SyncFailure::ADDRESS_REFUSED);
    EXPECT_TRUE(t.requests.empty());
}

// 450 rows make batches of 200, 200 and 50, hence three POSTs and checkpoints at 200, 400 and 450
// rows. The checkpoint in the result is the last one saved.
TEST(SendPlayerRows, EachBatchAsItsOneRevisionAndTheCheckpointAfterEachStoredOne) {
    FakeTransport t;
    t.answer = [](const Request& r) { return stored(r); };
    const Sent s = send(t, H + rows(450));
    EXPECT_EQ(s.result.failure, SyncFailure::NONE);
    EXPECT_EQ(s.result.rows_stored, 450u);
    ASSERT_EQ(t.requests.size(), 3u);
    ASSERT_EQ(s.saved.size(), 3u);
    EXPECT_EQ(s.saved[0].rows, 200u);
    EXPECT_EQ(s.saved[2].rows, 450u);
    EXPECT_EQ(s.result.checkpoint, s.saved[2]);
    for (const Request& r : t.requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/_bulk_docs");
        const std::optional<JsonValue> body = parse_json(r.body);
        ASSERT_TRUE(body);
        ASSERT_TRUE(body->find("new_edits"));
        // The kind is checked before the value, because a false `boolean` alone would not show
        // that the member was really written as a JSON boolean.
        EXPECT_EQ(body->find("new_edits")->kind, JsonValue::Kind::BOOLEAN);
        // With new_edits false CouchDB keeps the revision it is given instead of making a new one.
        // The revision follows from the row's id, so sending a row again stores the same revision
        // and makes neither a conflict nor a second one.
        EXPECT_FALSE(body->find("new_edits")->boolean);
        const JsonValue& first = body->find("docs")->items.at(0);
        EXPECT_EQ(first.find("_rev")->text, sync_row_rev(first.find("_id")->text));
    }

    // Sent again: the server is asked whether it still has the last row, then nothing more.
    t.requests.clear();
    // Planned from an empty checkpoint, so the plan covers the whole log and its last document is
    // row 450, the one the saved checkpoint ends with.
    const SyncPlan plan = plan_sync(H + rows(450), "tablet-1", "p1", {});
    const RowDocument& last = plan.batches.back().docs.back();
    // The GET is answered with that very document, which is what lets the sender trust its
    // checkpoint and stop there.
    t.answer = [&](const Request& r) {
        return r.method == "GET" ? HttpResult{SyncFailure::NONE, 200, row_document_json(last)} : stored(r);
    };
    const Sent again = send(t, H + rows(450), s.result.checkpoint);
    EXPECT_EQ(again.result.failure, SyncFailure::NONE);
    EXPECT_EQ(again.result.rows_stored, 0u);
    ASSERT_EQ(t.requests.size(), 1u);
    // substr(4) cuts "row:" off the id. Its colon is expected as %3A, since the id goes into the
    // path as one escaped segment.
    EXPECT_EQ(t.requests[0].path, "/row%3A" + last.id.substr(4));
}

// The first batch of 200 is stored and the second meets a different trouble in each case. The pass
// has to stop there with the checkpoint of the first batch, so that the next pass starts again at
// row 201.
TEST(SendPlayerRows, TheCheckpointMovesOnlyWithABatchStoredWhole) {
    const std::string log = H + rows(450);
    const SyncPlan plan = plan_sync(log, "tablet-1", "p1", {});
    // Document 7 of the second batch is row 208 of the log (200 + 7, counted from 0).
    const std::string refused_id = plan.batches[1].docs[7].id;
    struct Case {
        const char* what;
        std::function<HttpResult(const Request&)> second_batch;
        SyncFailure failure;
    };
    // The last two cases carry status 201 as well. One body is cut off; the other is well formed
    // and all ok but names the ids of the first batch, so an answer counts only if it speaks of
    // the documents just sent.
    const Case cases[] = {
        {"a document refused", [&](const Request& r) { return stored(r, refused_id); }, SyncFailure::REFUSED},
        {"timed out", [](const Request&) { return HttpResult{SyncFailure::TIMEOUT, 0, ""}; }, SyncFailure::TIMEOUT},
        {"401", [](const Request&) { return HttpResult{SyncFailure::NONE, 401, "{}"}; }, SyncFailure::UNAUTHORIZED},
        {"507", [](const Request&) { return HttpResult{SyncFailure::NONE, 507, "{}"}; }, SyncFailure::FULL},
        {"500", [](const Request&) { return HttpResult{SyncFailure::NONE, 500, "{}"}; }, SyncFailure::SERVER_ERROR},
        {"junk", [](const Request&) { return HttpResult{SyncFailure::NONE, 201, "[{\"ok\":tru"}; },
         SyncFailure::SERVER_ERROR},
        {"another batch's answer",
         [&](const Request&) { return stored({"POST", "", bulk_docs_body(plan.batches[0])}); },
         SyncFailure::SERVER_ERROR},
    };
    for (const Case& c : cases) {
        FakeTransport t;
        // Size 2 is the second batch: `known` is empty, so no GET comes first and the first
        // request is already a POST.
        t.answer = [&](const Request& r) { return t.requests.size() == 2 ? c.second_batch(r) : stored(r); };
        const Sent s = send(t, log);
        EXPECT_EQ(s.result.failure, c.failure) << c.what;
        EXPECT_EQ(t.requests.size(), 2u) << c.what << ": the pass ends at the first batch not stored";
        ASSERT_EQ(s.saved.size(), 1u) << c.what;
        EXPECT_EQ(s.saved[0], plan.batches[0].checkpoint) << c.what;
        EXPECT_EQ(s.result.checkpoint, plan.batches[0].checkpoint) << c.what;
        // Also in the case of one refused document: the other 199 of that batch are not counted,
        // because a checkpoint can't tell of a batch with a gap in it.
        EXPECT_EQ(s.result.rows_stored, 200u) << c.what;
        if (c.failure == SyncFailure::REFUSED) {
            EXPECT_EQ(s.result.refused, std::vector<std::string>{refused_id});
        }
    }
}

TEST(SendPlayerRows, AServerThatLostTheLastRowGetsEverythingAgain) {
    const std::string log = H + rows(5);
    // The last argument caps a batch at 3 rows, so the five rows split into 3 and 2 and the first
    // checkpoint stands at row 3.
    const SyncPlan first = plan_sync(log, "tablet-1", "p1", {}, 3);
    const SyncCheckpoint known = first.batches[0].checkpoint;  // 3 rows said to be there

    FakeTransport lost;
    lost.answer = [](const Request& r) {
        return r.method == "GET" ? HttpResult{SyncFailure::NONE, 404, "{\"error\":\"not_found\"}"} : stored(r);
    };
    const Sent s = send(lost, log, known);
    EXPECT_EQ(s.result.failure, SyncFailure::NONE);
    EXPECT_EQ(s.result.rows_stored, 5u);
    // One GET for row 3, answered 404, then one POST. The missing row makes the checkpoint
    // worthless, so all 5 rows go out from the start, in one batch at the usual size.
    ASSERT_EQ(lost.requests.size(), 2u);
    EXPECT_EQ(ids_in(lost.requests[1].body).size(), 5u);
    EXPECT_EQ(s.result.checkpoint.rows, 5u);

    // What the server says it has must be that row, or nothing is sent.
    for (const std::string& body : {std::string("{}"), std::string("junk"), row_document_json(first.batches[1].docs[0])}) {
        FakeTransport odd;
        // Status 200, but the body is an empty object, no JSON, or the document of row 4 where row
        // 3 was asked for.
        odd.answer = [&](const Request& r) {
            return r.method == "GET" ? HttpResult{SyncFailure::NONE, 200, body} : stored(r);
        };
        const Sent o = send(odd, log, known);
        EXPECT_EQ(o.result.failure, SyncFailure::SERVER_ERROR) << body;
        EXPECT_EQ(odd.requests.size(), 1u) << body;
        // Unlike after a 404, the old checkpoint stays: an answer that makes no sense is no proof
        // that the row is gone.
        EXPECT_EQ(o.result.checkpoint, known) << body;
    }
    // A wrong code shows when asking too.
    FakeTransport refused;
    refused.answer = [](const Request&) { return HttpResult{SyncFailure::NONE, 401, "{}"}; };
    EXPECT_EQ(send(refused, log, known).result.failure, SyncFailure::UNAUTHORIZED);
}

// A header without rows and an empty log both end without a failure. No checkpoint is known
// either, so there is no last row to ask about.
TEST(SendPlayerRows, ALogWithNothingNewAsksNothing) {
    FakeTransport t;
    t.answer = [](const Request& r) { return stored(r); };
    EXPECT_EQ(send(t, H).result.failure, SyncFailure::NONE);
    EXPECT_EQ(send(t, "").result.failure, SyncFailure::NONE);
    EXPECT_TRUE(t.requests.empty());
}
