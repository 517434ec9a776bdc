// SPDX-License-Identifier: Apache-2.0
// The connection code a caregiver's page shows and a device takes: read back exactly
// as written, forgiving of case, dashes and spaces, and refusing a typo, another
// version or contents the game would not send with.

#include <gtest/gtest.h>

#include <string>

#include "sync/connect_code.h"

using namespace boramsol;

namespace {

const ConnectCode GOOD{"https://couch.example.org:6984/family-kim", "tablet-1", "Zx9-q7Rt!mW2pLk4"};

std::string code_of(const ConnectCode& c) {
    const std::optional<std::string> text = write_connect_code(c);
    EXPECT_TRUE(text) << c.address;
    return text.value_or("");
}

ConnectCodeProblem problem_of(std::string_view typed) {
    ConnectCodeProblem problem = ConnectCodeProblem::NONE;
    EXPECT_FALSE(read_connect_code(typed, problem)) << typed;
    return problem;
}

// The code's symbols in place of the one at `at` (counted after the prefix, dashes left out).
std::string with_symbol(const std::string& code, std::size_t at, char symbol) {
    std::string out = code;
    std::size_t seen = 0;
    for (std::size_t i = CONNECT_CODE_PREFIX.size(); i < out.size(); ++i) {
        if (out[i] == '-') continue;
        if (seen++ == at) {
            out[i] = symbol;
            break;
        }
    }
    return out;
}

// A code made by hand of any bytes, with the check symbol that matches them (found by
// trying each): what a faulty or foreign writer could hand over.
std::string hand_made_code(const std::string& bytes) {
    std::string symbols;
    unsigned buffer = 0;
    int bits = 0;
    for (char b : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(b);
        for (bits += 8; bits >= 5;) symbols += crockford_symbol((buffer >> (bits -= 5)) & 31);
    }
    if (bits) symbols += crockford_symbol((buffer << (5 - bits)) & 31);
    for (unsigned v = 0; v < 32; ++v) {
        ConnectCodeProblem problem;
        const std::string typed = "BRS1-" + symbols + crockford_symbol(v);
        read_connect_code(typed, problem);
        if (problem != ConnectCodeProblem::CHECK) return typed;
    }
    return "";
}

}  // namespace

TEST(ConnectCode, ReadsBackWhatWasWrittenHoweverItIsTyped) {
    const std::string code = code_of(GOOD);
    ASSERT_EQ(code.rfind("BRS1-", 0), 0u);
    for (char c : code.substr(5)) EXPECT_TRUE(c == '-' || crockford_value(c) >= 0) << code;

    std::string lower;
    for (char c : code) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string spaced;  // dashes as spaces, and some more spaces
    for (char c : code) spaced += c == '-' ? std::string(" ") : std::string(1, c) + (c == 'B' ? " " : "");
    std::string bare;
    for (char c : code) if (c != '-') bare += c;

    for (const std::string& typed : {code, lower, "  " + spaced + " ", bare}) {
        ConnectCodeProblem problem = ConnectCodeProblem::CHECK;
        const std::optional<ConnectCode> read = read_connect_code(typed, problem);
        ASSERT_TRUE(read) << typed;
        EXPECT_EQ(*read, GOOD);
        EXPECT_EQ(problem, ConnectCodeProblem::NONE);
    }
    // Localhost may be plain http (the test server, a database on this very computer).
    const ConnectCode local{"http://127.0.0.1:5984/family", "pc_7", std::string(64, '~')};
    ConnectCodeProblem problem;
    EXPECT_EQ(read_connect_code(code_of(local), problem), local);
}

TEST(ConnectCode, EveryMistypedSymbolAndSwappedPairIsFound) {
    const std::string code = code_of(GOOD);
    std::string symbols;
    for (char c : code.substr(5)) if (c != '-') symbols += c;
    for (std::size_t at = 0; at < symbols.size(); ++at) {
        for (unsigned v = 0; v < 32; ++v) {
            if (crockford_symbol(v) == symbols[at]) continue;
            ConnectCodeProblem problem = ConnectCodeProblem::NONE;
            EXPECT_FALSE(read_connect_code(with_symbol(code, at, crockford_symbol(v)), problem)) << at << " " << v;
        }
        if (at + 1 < symbols.size() && symbols[at] != symbols[at + 1]) {
            const std::string swapped = with_symbol(with_symbol(code, at, symbols[at + 1]), at + 1, symbols[at]);
            EXPECT_EQ(problem_of(swapped), ConnectCodeProblem::CHECK) << at;
        }
    }
}

TEST(ConnectCode, RefusesWhatIsNoCodeOrNamesWhatTheGameWouldNotSendWith) {
    const std::string code = code_of(GOOD);
    const struct {
        std::string typed;
        ConnectCodeProblem problem;
    } cases[] = {
        {"", ConnectCodeProblem::NOT_A_CODE},
        {"BRS1-", ConnectCodeProblem::NOT_A_CODE},
        {"BRS2" + code.substr(4), ConnectCodeProblem::NOT_A_CODE},
        {code.substr(5), ConnectCodeProblem::NOT_A_CODE},            // no prefix
        {with_symbol(code, 3, 'U'), ConnectCodeProblem::NOT_A_CODE},  // I, L, O, U are no symbols
        {with_symbol(code, 3, 'O'), ConnectCodeProblem::NOT_A_CODE},
        {code + "_", ConnectCodeProblem::NOT_A_CODE},
        {"BRS1-" + std::string(CONNECT_CODE_MAX_CHARS, '0'), ConnectCodeProblem::NOT_A_CODE},
        {code.substr(0, code.size() - 1), ConnectCodeProblem::CHECK},  // the check left off
    };
    for (const auto& c : cases) EXPECT_EQ(problem_of(c.typed), c.problem) << c.typed;
}

TEST(ConnectCode, ContentsAreCheckedByTheWriterAndTheReaderAlike) {
    const struct {
        ConnectCode code;
        ConnectCodeProblem problem;
    } cases[] = {
        {{"http://couch.example.org/family", "tablet-1", GOOD.password}, ConnectCodeProblem::PLAIN_HTTP},
        {{"https://user:pw@couch.example.org/family", "tablet-1", GOOD.password}, ConnectCodeProblem::ADDRESS},
        {{"ftp://couch.example.org/family", "tablet-1", GOOD.password}, ConnectCodeProblem::ADDRESS},
        {{GOOD.address, "", GOOD.password}, ConnectCodeProblem::DEVICE},
        {{GOOD.address, "tablet 1", GOOD.password}, ConnectCodeProblem::DEVICE},
        {{GOOD.address, std::string(65, 'a'), GOOD.password}, ConnectCodeProblem::DEVICE},
        {{GOOD.address, "tablet-1", std::string(15, 'a')}, ConnectCodeProblem::PASSWORD},
        {{GOOD.address, "tablet-1", std::string(65, 'a')}, ConnectCodeProblem::PASSWORD},
        {{GOOD.address, "tablet-1", "sixteen chars ok"}, ConnectCodeProblem::PASSWORD},  // a space
        {{GOOD.address, "tablet-1", "0123456789abcde\xc3\xa9"}, ConnectCodeProblem::PASSWORD},
        {{GOOD.address, "tablet-1", "0123456789abcdef\n"}, ConnectCodeProblem::PASSWORD},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(write_connect_code(c.code)) << c.code.address << " " << c.code.device;
        // The same bytes made into a code by hand: the reader says the same.
        const std::string bytes = "\x01" + c.code.address + "\n" + c.code.device + "\n" + c.code.password;
        const ConnectCodeProblem problem = problem_of(hand_made_code(bytes));
        EXPECT_EQ(problem, c.problem) << c.code.address << " " << c.code.device << " " << c.code.password;
    }
}

TEST(ConnectCode, AnotherVersionOrMissingPartsAreNamed) {
    // A line break would move the parts; the writer makes no such code.
    EXPECT_FALSE(write_connect_code({"https://couch.example.org/fam\nily", "tablet-1", GOOD.password}));
    EXPECT_EQ(problem_of(hand_made_code("\x02" + GOOD.address + "\n" + GOOD.device + "\n" + GOOD.password)),
              ConnectCodeProblem::VERSION);
    EXPECT_EQ(problem_of(hand_made_code("\x01" + GOOD.address + "\n" + GOOD.device)), ConnectCodeProblem::MALFORMED);
    EXPECT_EQ(problem_of(hand_made_code("\x01" + GOOD.address)), ConnectCodeProblem::MALFORMED);
    EXPECT_EQ(problem_of(hand_made_code("\x01" + GOOD.address + "\n" + GOOD.device + "\n" + GOOD.password + "\n")),
              ConnectCodeProblem::PASSWORD);
}
