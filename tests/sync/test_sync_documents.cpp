// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/sha256.h"
#include "sync/sync_documents.h"
#include "sync/sync_json.h"

using namespace boramsol;

namespace {

// A row as the game writes it, without its line end: 23 answers reach level 5.
const std::string ROW = "kelvory_28_boramsol,stopped,2026-12-18T10:01:00,2026-12-18T10:09:30,510,ko,0,19,4,0,0,19";

// Changes the first place where `from` stands and no other. If it is missing the test fails here,
// because the unchanged text would otherwise be taken for a changed one and its result would mean
// nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(Sha256, StandardVectorsAndPiecesOfAnySize) {
    struct Case {
        std::string input;
        const char* hex;
    };
    // Chosen for their lengths as well: no bytes at all, one short block, 56 bytes, where the
    // padding and length no longer fit into the same 64-byte block (56 + 1 + 8 = 65), a text
    // longer than a block, and a million bytes.
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrs"
         "tnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sha256_hex(c.input), c.hex) << c.input.size() << " bytes";
        // The same bytes fed in uneven pieces, across the 64-byte blocks.
        for (std::size_t piece : {1, 7, 63, 64, 65}) {
            Sha256 h;
            // substr shortens the last piece by itself. For the empty input the loop does not run,
            // so the digest is taken without any update.
            for (std::size_t i = 0; i < c.input.size(); i += piece) h.update(std::string_view(c.input).substr(i, piece));
            EXPECT_EQ(h.hex(), c.hex) << c.input.size() << " bytes in pieces of " << piece;
        }
    }
    // hex() must work on a copy of the running state: "a", a digest, then "bc" has to end at the
    // digest of "abc".
    Sha256 fed_on;
    fed_on.update("a");
    (void)fed_on.hex();
    fed_on.update("bc");
    EXPECT_EQ(fed_on.hex(), cases[1].hex) << "a digest taken part-way changes nothing";
}

// The id is "row:" and 64 hex digits made from device, player, row text and ordinal. A repeated
// sending meets the same document through it, while a change in any one of the four gives another
// id.
TEST(SyncRowId, TheSameRowIsTheSameIdAndEachPartMakesAnother) {
    const std::string id = sync_row_id("dev1", "p1", ROW, 0);
    EXPECT_EQ(id, sync_row_id("dev1", "p1", ROW, 0));
    EXPECT_EQ(id.rfind("row:", 0), 0u);
    EXPECT_EQ(id.size(), 4u + 64u);
    EXPECT_NE(id, sync_row_id("dev2", "p1", ROW, 0));
    EXPECT_NE(id, sync_row_id("dev1", "p2", ROW, 0));
    // The ordinal tells apart rows whose text is the same for the same player. Without it they
    // would fall together into one document.
    EXPECT_NE(id, sync_row_id("dev1", "p1", ROW, 1));
    EXPECT_NE(id, sync_row_id("dev1", "p1", replaced(ROW, ",19,4,", ",18,5,"), 0));
    // No two ways of cutting the same bytes into device, player and row meet.
    EXPECT_NE(sync_row_id("ab", "c", ROW, 0), sync_row_id("a", "bc", ROW, 0));
    // The revision is "1-" and the first 32 hex digits of the id's hash. It depends on nothing
    // else, so the same row gets the same revision each time it is sent.
    EXPECT_EQ(sync_row_rev(id), "1-" + id.substr(4, 32));
}

// Makes a document, writes it as JSON and looks at single members before reading it back, so that
// a mistake made alike by writer and reader would still show.
TEST(RowDocument, ItsJsonCarriesTheColumnsAndReadsBackAsItself) {
    const auto doc = make_row_document("dev1", "p1", ROW, 2);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->record.correct_actions, 19);
    EXPECT_EQ(doc->level_reached, 5);
    const std::string json = row_document_json(*doc);
    const auto parsed = parse_json(json);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->find("type")->text, "row");
    EXPECT_EQ(parsed->find("_id")->text, sync_row_id("dev1", "p1", ROW, 2));
    EXPECT_EQ(parsed->find("status")->text, "stopped");
    EXPECT_EQ(parsed->find("started_at")->text, "2026-12-18T10:01:00");
    EXPECT_EQ(parsed->find("duration_seconds")->kind, JsonValue::Kind::NUMBER);
    // For a number, `text` holds the digits as they were written. The reader can thus tell 19 from
    // 19.0, which a converted value could not.
    EXPECT_EQ(parsed->find("duration_seconds")->text, "510");
    EXPECT_EQ(parsed->find("row")->text, ROW);
    // The whole structure is compared, including what was worked out from the row, such as the
    // level.
    EXPECT_EQ(read_row_document(json), doc);
}

// The row's bytes go into its id, so a second spelling of the same game would become a second
// document. That is why 0510 for 510 and quotes around a plain field are refused, although a CSV
// reader would take both.
TEST(RowDocument, OnlyUsableIdsAndRowsExactlyAsTheGameWritesThem) {
    struct Case {
        const char* what;
        std::string device, player, row;
    };
    // Each entry spoils one thing and leaves the rest usable, so a refusal can be put down to that
    // thing. 2026-02-30 has the form of a date but is no day of the calendar.
    const std::vector<Case> refused = {
        {"an empty device id", "", "p1", ROW},
        {"a player id with a slash", "dev1", "../x", ROW},
        {"a space", "dev 1", "p1", ROW},
        {"a letter beyond ASCII", "dev1", "p\xc3\xa9", ROW},
        {"65 characters", std::string(65, 'd'), "p1", ROW},
        {"the row with its line end", "dev1", "p1", ROW + "\r\n"},
        {"two rows", "dev1", "p1", ROW + "\n" + ROW},
        {"the header", "dev1", "p1",
         "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,"
         "hints_used,restarts,score"},
        {"a number the game does not write so", "dev1", "p1", replaced(ROW, ",510,", ",0510,")},
        {"a quoted field", "dev1", "p1", replaced(ROW, ",ko,", ",\"ko\",")},
        {"a field that must be quoted", "dev1", "p1", replaced(ROW, "kelvory_28_boramsol", "\"a,b\"")},
        {"a count past 2^53", "dev1", "p1", replaced(ROW, ",0,19,4,", ",0,9007199254740992,4,")},
        {"a row longer than the database takes", "dev1", "p1", replaced(ROW, "kelvory_28_boramsol", std::string(4100, 'g'))},
        {"a column more", "dev1", "p1", ROW + ",1"},
        {"an unknown status", "dev1", "p1", replaced(ROW, "stopped", "paused")},
        {"not a date", "dev1", "p1", replaced(ROW, "2026-12-18T10:01:00", "2026-02-30T10:01:00")},
    };
    for (const Case& c : refused) EXPECT_FALSE(make_row_document(c.device, c.player, c.row, 0)) << c.what;
    // The longest id accepted, with 65 characters refused above, and one that mixes capitals, a
    // digit, an underscore and a dash.
    EXPECT_TRUE(make_row_document(std::string(64, 'd'), "Player_2-b", ROW, 0));
    // 2^53 - 1, the largest count accepted; the table above refuses 2^53. Up to here a reader that
    // keeps numbers as doubles holds each whole number exactly.
    EXPECT_TRUE(make_row_document("dev1", "p1", replaced(ROW, ",0,19,4,", ",0,9007199254740991,4,"), 0));
}

TEST(RowDocument, TheReaderRefusesWhatIsNotExactlySuchADocument) {
    // The document the cases below change in one place each.
    const std::string good = row_document_json(*make_row_document("dev1", "p1", ROW, 0));
    // Has to be accepted first, or the refusals below would prove nothing.
    ASSERT_TRUE(read_row_document(good));
    const std::string id = sync_row_id("dev1", "p1", ROW, 0);
    struct Case {
        const char* what;
        std::string json;
    };
    // The columns, the level, the id and the revision can all be worked out from the row, device,
    // player and ordinal, so a member that disagrees is refused: a score of 99 beside a row that
    // says 19, or ordinal 1 under an id hashed with 0. The huge and the deeply nested member are
    // named _conflicts because that name is passed over, so it is their size or depth that is
    // refused and not an unknown name.
    const std::vector<Case> refused = {
        {"a count that is not the row's", replaced(good, "\"score\":19", "\"score\":99")},
        {"a count as a string", replaced(good, "\"score\":19", "\"score\":\"19\"")},
        {"a count written otherwise", replaced(good, "\"score\":19", "\"score\":19.0")},
        {"a row that is not the one hashed", replaced(good, ",19,4,0,0,19\"", ",18,5,0,0,18\"")},
        {"another device", replaced(good, "\"device\":\"dev1\"", "\"device\":\"dev2\"")},
        {"another ordinal", replaced(good, "\"ordinal\":0", "\"ordinal\":1")},
        {"an ordinal with a leading zero", replaced(good, "\"ordinal\":0", "\"ordinal\":00")},
        {"a negative ordinal", replaced(good, "\"ordinal\":0", "\"ordinal\":-1")},
        {"a level that is not the game's", replaced(good, "\"level_reached\":5", "\"level_reached\":20")},
        {"another type", replaced(good, "\"type\":\"row\"", "\"type\":\"device\"")},
        {"a member it does not know", replaced(good, "\"type\"", "\"note\":\"x\",\"type\"")},
        {"a deleted one", replaced(good, "\"type\"", "\"_deleted\":true,\"type\"")},
        {"another revision", replaced(good, sync_row_rev(id), "2-abc")},
        {"a name twice", replaced(good, "\"type\":\"row\"", "\"type\":\"row\",\"type\":\"row\"")},
        {"no id", replaced(good, "\"_id\":\"" + id + "\",", "")},
        {"an array", "[" + good + "]"},
        {"two values", good + good},
        {"a cut-off text", good.substr(0, good.size() - 1)},
        {"a string with a bad UTF-8 byte", replaced(good, "\"language\":\"ko\"", "\"language\":\"k\xff\"")},
        {"a lone surrogate", replaced(good, "\"language\":\"ko\"", "\"language\":\"\\ud800\"")},
        {"a huge member", replaced(good, "\"type\"", "\"_conflicts\":\"" + std::string(300000, 'x') + "\",\"type\"")},
        {"deep nesting", replaced(good, "\"type\"", "\"_conflicts\":" + std::string(50, '[') + std::string(50, ']') + ",\"type\"")},
        {"empty", ""},
    };
    for (const Case& c : refused) EXPECT_FALSE(read_row_document(c.json)) << c.what;
    // What a server adds is passed over; white space between members is JSON too.
    EXPECT_TRUE(read_row_document(replaced(good, "\"type\"", "\"_conflicts\":[\"1-x\"],\n \"type\"")));
}

// Written and read back twice: before anything was sent, without a revision, and then with both.
// The names hold Korean, Hebrew and quotation marks, so escaping and UTF-8 are covered as well.
TEST(DeviceDocument, PlayersAndTheLastSendingReadBack) {
    DeviceDocument doc;
    doc.device = "dev1";
    doc.players = {{"p1", "김순자", "flower"}, {"p2", "Kim \"Mary\" Lee", "sun"}, {"p3", "עדי", "tree"}};
    const auto never = device_document_json(doc);
    ASSERT_TRUE(never);
    // A device that has sent nothing says so with null. The member is not left out, and the reader
    // refuses a document without it.
    EXPECT_NE(never->find("\"last_sent\":null"), std::string::npos);
    EXPECT_EQ(read_device_document(*never), doc);
    doc.last_sent = LocalDateTime{2027, 1, 3, 14, 5, 0, 0};
    doc.rev = "3-abc";
    const auto sent = device_document_json(doc);
    ASSERT_TRUE(sent);
    EXPECT_NE(sent->find("\"_id\":\"device:dev1\""), std::string::npos);
    EXPECT_NE(sent->find("\"last_sent\":\"2027-01-03T14:05:00\""), std::string::npos);
    EXPECT_EQ(read_device_document(*sent), doc);
}

// Names are checked on both sides: sync_name_ok and the writer for a plain string, the reader for
// one that arrives in JSON.
TEST(DeviceDocument, HostileNamesAndWrongShapesAreRefused) {
    struct Name {
        const char* what;
        std::string name;
    };
    // Some literals are split in two because a hex escape takes in all hex digits that follow:
    // "\xae" and "abc" in one literal would be read as a single number. The NUL case gives its
    // length, as the text would otherwise end at the NUL.
    const std::vector<Name> names = {
        {"empty", ""},
        {"blank", "  \xe3\x80\x80 "},
        {"a right-to-left override", "\xe2\x80\xae" "abc"},
        {"a direction isolate", "a\xe2\x81\xa6" "b"},
        {"a line feed", "a\nb"},
        {"a NUL", std::string("a\0b", 3)},
        {"a C1 control", "a\xc2\x85"},
        {"a bad UTF-8 byte", "a\xff"},
        {"an overlong slash", "\xc0\xaf"},
        {"65 characters", std::string(65, 'x')},
    };
    for (const Name& n : names) {
        EXPECT_FALSE(sync_name_ok(n.name)) << n.what;
        DeviceDocument doc{"dev1", {{"p1", n.name, "sun"}}, std::nullopt, ""};
        EXPECT_FALSE(device_document_json(doc)) << n.what;
    }
    // The limit itself is allowed; 65 are refused above.
    EXPECT_TRUE(sync_name_ok(std::string(64, 'x')));
    EXPECT_TRUE(sync_name_ok("\xf0\x9f\x8c\xb8 할머니"));  // an emoji is a character like another

    const std::string good = *device_document_json({"dev1", {{"p1", "순자", "sun"}}, std::nullopt, ""});
    std::string many = "[";
    // Counts up to and including SYNC_MAX_PLAYERS, which makes one player too many. The ids p0, p1
    // and so on differ, so the list is refused for its length and not for a player named twice.
    for (std::size_t i = 0; i <= SYNC_MAX_PLAYERS; ++i)
        many += (i ? "," : "") + std::string("{\"id\":\"p") + std::to_string(i) + "\",\"name\":\"n\",\"symbol\":\"sun\"}";
    many += "]";
    struct Case {
        const char* what;
        std::string json;
    };
    const std::vector<Case> refused = {
        {"an id of another device", replaced(good, "\"_id\":\"device:dev1\"", "\"_id\":\"device:dev2\"")},
        {"a player twice", replaced(good, "}]", "},{\"id\":\"p1\",\"name\":\"또\",\"symbol\":\"sun\"}]")},
        {"a player with a member more", replaced(good, "\"symbol\":\"sun\"", "\"symbol\":\"sun\",\"age\":80")},
        {"a symbol that is markup", replaced(good, "\"symbol\":\"sun\"", "\"symbol\":\"<b>\"")},
        {"a hostile name, escaped", replaced(good, "순자", "\\u202eabc")},
        {"a NUL, escaped", replaced(good, "순자", "a\\u0000")},
        {"players not a list", replaced(good, "[{\"id\":\"p1\",\"name\":\"순자\",\"symbol\":\"sun\"}]", "{\"id\":\"p1\"}")},
        {"a time that is no time", replaced(good, "\"last_sent\":null", "\"last_sent\":\"yesterday\"")},
        {"a time as a number", replaced(good, "\"last_sent\":null", "\"last_sent\":1700000000")},
        {"no time at all", replaced(good, ",\"last_sent\":null", "")},
        {"too many players", replaced(good, "\"players\":[{\"id\":\"p1\",\"name\":\"순자\",\"symbol\":\"sun\"}]",
                                      "\"players\":" + many)},
        {"a revision with a space", replaced(good, "\"type\"", "\"_rev\":\"1 a\",\"type\"")},
    };
    for (const Case& c : refused) EXPECT_FALSE(read_device_document(c.json)) << c.what;
}

// json_quote and parse_json have to undo each other for any of these bytes, NUL and DEL included.
TEST(SyncJson, QuotedTextReadsBackToItsBytes) {
    const std::vector<std::string> texts = {"", "할머니", "a\"b\\c", std::string("\0\x01\x1f\x7f", 4), "\r\n\t",
                                            "</script>", "\xf0\x9f\x8c\xb8"};
    for (const std::string& t : texts) {
        const std::string quoted = json_quote(t);
        // JSON allows no raw byte below 0x20 in a string. Without the cast the bytes of a Korean
        // letter would be negative where char is signed, and would wrongly count as control
        // characters.
        for (char c : quoted) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << quoted;
        const auto back = parse_json(quoted);
        ASSERT_TRUE(back) << quoted;
        EXPECT_EQ(back->text, t);
    }
    // An escaped surrogate pair is one character: 0x10000 + (0x3c << 10) + 0x338 = 0x1f338, four
    // bytes in UTF-8. A half on its own is refused, as in the row documents above.
    EXPECT_EQ(parse_json("\"\\ud83c\\udf38\"")->text, "\xf0\x9f\x8c\xb8");
}
