// SPDX-License-Identifier: Apache-2.0
#include "sync/connect_code.h"

#include <vector>

#include "sync/sync_documents.h"

namespace boramsol {

namespace {

// Turns a connect code into an address, a device id and a password, and back. Reading strips
// separators, verifies the check symbol, regroups 5-bit symbols into bytes and splits them at
// newlines; writing runs the same steps in reverse. Both directions share the contents checks, so
// the writer issues nothing whose contents the reader would turn down.
constexpr std::string_view ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Luhn's check symbol in base 32 over `values`, the symbols before it.
unsigned luhn32(const std::vector<unsigned>& values) {
    // Doubling can give two base-32 digits, which are added: 20 becomes 40, then 1 + 8 = 9. For
    // the values 1, 2 the sum is 4 + 1 = 5, so the check is 27.
    unsigned sum = 0;
    bool twice = true;  // the symbol next to the check is doubled
    for (std::size_t i = values.size(); i-- > 0;) {
        unsigned v = values[i];
        if (twice) {
            v *= 2;
            v = v / 32 + v % 32;
        }
        sum += v;
        twice = !twice;
    }
    return (32 - sum % 32) % 32;
}

bool password_ok(std::string_view p) {
    if (p.size() < CONNECT_PASSWORD_MIN || p.size() > CONNECT_PASSWORD_MAX) return false;
    // Bytes from 0x80 up fail whether char is signed (below 0x21) or unsigned (above 0x7E).
    for (char c : p)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// The checks on the contents, shared by the reader and the writer.
ConnectCodeProblem contents_problem(const ConnectCode& code) {
    // The first problem in the order address, device, password is the one reported.
    AddressProblem address;
    if (!read_server_address(code.address, address))
        return address == AddressProblem::PLAIN_HTTP ? ConnectCodeProblem::PLAIN_HTTP : ConnectCodeProblem::ADDRESS;
    if (!sync_id_ok(code.device)) return ConnectCodeProblem::DEVICE;
    if (!password_ok(code.password)) return ConnectCodeProblem::PASSWORD;
    return ConnectCodeProblem::NONE;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

char crockford_symbol(unsigned value) { return ALPHABET[value & 31]; }

int crockford_value(char symbol) {
    const std::size_t at = ALPHABET.find(upper(symbol));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::optional<ConnectCode> read_connect_code(std::string_view typed, ConnectCodeProblem& problem) {
    // Stays the reason for every early return until the check symbol is compared.
    problem = ConnectCodeProblem::NOT_A_CODE;
    if (typed.size() > CONNECT_CODE_MAX_CHARS) return std::nullopt;
    // Dashes and spaces are left out everywhere, also inside the prefix.
    std::string plain;
    for (char c : typed)
        if (c != '-' && c != ' ') plain += upper(c);
    const std::string_view prefix = "BRS1";
    if (plain.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::vector<unsigned> values;
    for (std::size_t i = prefix.size(); i < plain.size(); ++i) {
        const int v = crockford_value(plain[i]);
        if (v < 0) return std::nullopt;
        values.push_back(static_cast<unsigned>(v));
    }
    // At least one data symbol has to stand before the check symbol.
    if (values.size() < 2) return std::nullopt;
    const unsigned check = values.back();
    values.pop_back();
    // Compared before decoding, so a typing slip is reported as CHECK and not as a wrong version
    // or address.
    if (luhn32(values) != check) {
        problem = ConnectCodeProblem::CHECK;
        return std::nullopt;
    }
    // The symbols back into bytes; the bits left over must be the zero bits of the filling.
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned v : values) {
        // Old high bits fall off the unsigned buffer harmlessly, as at most 12 low bits are still
        // needed.
        buffer = (buffer << 5) | v;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Two symbols hold 10 bits: one byte and 2 zero bits. Three would leave 7, a whole symbol too
    // many, so they are rejected.
    if (bits >= 5 || (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    if (bytes.empty()) return std::nullopt;
    // Tested before the body is split, because another version may lay out its bytes differently.
    if (static_cast<unsigned char>(bytes[0]) != CONNECT_CODE_VERSION) {
        problem = ConnectCodeProblem::VERSION;
        return std::nullopt;
    }
    problem = ConnectCodeProblem::MALFORMED;
    const std::string_view body = std::string_view(bytes).substr(1);
    const std::size_t first = body.find('\n');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = body.find('\n', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // The password takes everything after the second newline; a further newline in it fails
    // password_ok.
    ConnectCode code{std::string(body.substr(0, first)), std::string(body.substr(first + 1, second - first - 1)),
                     std::string(body.substr(second + 1))};
    problem = contents_problem(code);
    if (problem != ConnectCodeProblem::NONE) return std::nullopt;
    return code;
}

CouchAccount connect_account(const ConnectCode& code) {
    AddressProblem problem;
    // A rejected address becomes an empty ServerAddress, which send_player_rows answers with
    // ADDRESS_REFUSED.
    return CouchAccount{read_server_address(code.address, problem).value_or(ServerAddress{}), code.device,
                        code.password};
}

std::optional<std::string> write_connect_code(const ConnectCode& code) {
    if (contents_problem(code) != ConnectCodeProblem::NONE) return std::nullopt;
    std::string bytes(1, static_cast<char>(CONNECT_CODE_VERSION));
    bytes += code.address + "\n" + code.device + "\n" + code.password;
    std::vector<unsigned> values;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            values.push_back((buffer >> bits) & 31);
        }
    }
    // Three bytes give four symbols and 4 bits over, which move up one place to make a fifth.
    if (bits > 0) values.push_back((buffer << (5 - bits)) & 31);
    values.push_back(luhn32(values));
    std::string text(CONNECT_CODE_PREFIX);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && i % 5 == 0) text += '-';
        text += crockford_symbol(values[i]);
    }
    // Prefix and dashes count here, just as they do against the reader's limit.
    if (text.size() > CONNECT_CODE_MAX_CHARS) return std::nullopt;
    return text;
}

}  // namespace boramsol
