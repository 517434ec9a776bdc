// SPDX-License-Identifier: Apache-2.0
#include "sync/sync_documents.h"

#include <array>
#include <set>

#include "report/summary.h"
#include "session/log_reading.h"
#include "sync/sha256.h"
#include "sync/sync_json.h"

namespace boramsol {

namespace {

// Builds and reads the two kinds of JSON document kept in the database: one for a row of a
// player's log, one for a device and its players. make_row_document checks a row and derives its
// id and record, and row_document_json writes the result. read_row_document takes device, player,
// ordinal and row from the JSON, builds the document anew through make_row_document and compares
// the other columns with it. In the same way read_device_document runs the writer,
// device_document_json, on what it has read, so both directions keep the same rules.
constexpr std::string_view ROW_TYPE = "row";
constexpr std::string_view DEVICE_TYPE = "device";
// What a server adds to a document of its own accord, passed over by the readers.
constexpr std::array<std::string_view, 3> SERVER_MEMBERS = {"_rev", "_revisions", "_conflicts"};
constexpr std::size_t MAX_ORDINAL = 1000000000;
// 9007199254740991. Up to here each whole number has a double of its own, while 2^53 + 1 would be
// rounded to 2^53.
constexpr long long MAX_EXACT_NUMBER = (1LL << 53) - 1;

bool is_server_member(std::string_view name) {
    for (std::string_view m : SERVER_MEMBERS)
        if (m == name) return true;
    return false;
}

// The counters and the duration of a record, by their column names.
std::array<std::pair<std::string_view, long long>, 7> record_numbers(const SessionRecord& r) {
    return {{{SESSION_LOG_COLUMNS[4], r.duration_seconds},
             {SESSION_LOG_COLUMNS[6], r.levels_cleared},
             {SESSION_LOG_COLUMNS[7], r.correct_actions},
             {SESSION_LOG_COLUMNS[8], r.wrong_actions},
             {SESSION_LOG_COLUMNS[9], r.hints_used},
             {SESSION_LOG_COLUMNS[10], r.restarts},
             {SESSION_LOG_COLUMNS[11], r.score}}};
}

// The text columns, 0 to 3 and 5; with 4 and 6 to 11 in record_numbers each of the twelve appears
// once. The writer and the reader both walk these two lists, so a column changed here changes for
// both.
std::array<std::pair<std::string_view, std::string>, 5> record_texts(const SessionRecord& r) {
    return {{{SESSION_LOG_COLUMNS[0], r.game},
             {SESSION_LOG_COLUMNS[1], std::string(r.completed ? SESSION_COMPLETED : SESSION_STOPPED)},
             {SESSION_LOG_COLUMNS[2], to_iso_string(r.started_at)},
             {SESSION_LOG_COLUMNS[3], to_iso_string(r.ended_at)},
             {SESSION_LOG_COLUMNS[5], r.language}}};
}

std::string member(std::string_view name, std::string_view json_value) {
    std::string out = json_quote(name);
    out += ':';
    out += json_value;
    return out;
}

const std::string* string_member(const JsonValue& doc, std::string_view name) {
    const JsonValue* v = doc.find(name);
    return v && v->kind == JsonValue::Kind::STRING ? &v->text : nullptr;
}

// A whole number as JSON writes it: digits with no leading zero, a minus sign allowed.
bool number_is(const JsonValue* v, long long expected) {
    // Compares the spelling, not the value: for an expected 1, the texts 1.0, 1e0 and 01 are all
    // refused.
    return v && v->kind == JsonValue::Kind::NUMBER && v->text == std::to_string(expected);
}

std::optional<std::size_t> small_count(const JsonValue* v) {
    // MAX_ORDINAL itself has ten digits, so longer texts are refused before the sum could grow
    // large. "1000000000" passes, "1000000001" fails at the last check, "007" at the leading zero,
    // and "-1" or "1e3" at the digit test.
    if (!v || v->kind != JsonValue::Kind::NUMBER || v->text.empty() || v->text.size() > 10) return std::nullopt;
    if (v->text.size() > 1 && v->text[0] == '0') return std::nullopt;
    std::size_t n = 0;
    for (char c : v->text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (n > MAX_ORDINAL) return std::nullopt;
    return n;
}

// Every member is one of `names` or one the server adds.
template <std::size_t N>
bool only_members(const JsonValue& doc, const std::array<std::string_view, N>& names) {
    // Refuses strangers only; a name that is missing is not noticed here and has to be checked by
    // the caller.
    for (const auto& [name, value] : doc.members) {
        bool known = is_server_member(name);
        for (std::string_view n : names) known = known || n == name;
        if (!known) return false;
    }
    return true;
}

bool rev_ok(const JsonValue& doc) {
    const JsonValue* rev = doc.find("_rev");
    if (!rev) return true;
    if (rev->kind != JsonValue::Kind::STRING || rev->text.empty() || rev->text.size() > 200) return false;
    for (char c : rev->text)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

// The code point at `i` of valid UTF-8, and its length.
char32_t code_point_at(std::string_view s, std::size_t& i) {
    // Through unsigned char, since a negative char would carry its sign into the upper bits.
    // Nothing here checks the length, so text that was not checked as UTF-8 could be read past its
    // end.
    const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
    const char32_t b0 = b(i);
    if (b0 < 0x80) return i += 1, b0;
    // i is moved first, so the following bytes are counted back from the new place. C3 A9 gives (3
    // << 6) | 0x29 = 0xE9; in the next line EA B0 80 gives 0xA000 | 0xC00 | 0 = 0xAC00.
    if (b0 < 0xE0) return i += 2, ((b0 & 0x1F) << 6) | (b(i - 1) & 0x3F);
    if (b0 < 0xF0) return i += 3, ((b0 & 0x0F) << 12) | ((b(i - 2) & 0x3F) << 6) | (b(i - 1) & 0x3F);
    return i += 4, ((b0 & 0x07) << 18) | ((b(i - 3) & 0x3F) << 12) | ((b(i - 2) & 0x3F) << 6) | (b(i - 1) & 0x3F);
}

// Characters that leave nothing to see, among them the Hangul fillers, which Unicode counts as
// letters. They may stand inside a name; sync_name_ok refuses only a name made of nothing else.
bool is_blank(char32_t c) {
    return c == U' ' || c == U'\u00A0' || c == U'\u3000' || (c >= U'\u2000' && c <= U'\u200B') ||
           c == U'\u202F' || c == U'\u205F' || c == U'\u3164' || c == U'\u115F' || c == U'\u1160' ||
           c == U'\uFFA0';
}

// One of these is enough to refuse a name: they break the line or change the direction of the text
// around it, or are not seen at all.
bool is_forbidden_in_name(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||  // control characters
           c == U'\u061C' || c == U'\u200E' || c == U'\u200F' ||  // direction marks
           (c >= U'\u202A' && c <= U'\u202E') || (c >= U'\u2066' && c <= U'\u2069') ||
           c == U'\u2028' || c == U'\u2029' || c == U'\uFEFF' || (c >= U'\uFFF9' && c <= U'\uFFFB');
}

}  // namespace

// Ids go into file names and, parted by line ends, into the hash of sync_row_id. Letters, digits,
// '_' and '-' keep both unambiguous; a wider set would have to be checked against both uses.
bool sync_id_ok(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string sync_row_id(std::string_view device, std::string_view player, std::string_view row,
                        std::size_t ordinal) {
    // The line ends keep the parts apart: device "a", player "b" and ordinal 2 give
    // "boramsol-row\na\nb\n2\n" and then the row. This holds because checked ids contain no line
    // end and the row comes last. Any change to the order or the first line gives every row a new
    // id, so rows already stored would no longer be recognised.
    Sha256 h;
    h.update("boramsol-row\n");
    h.update(device);
    h.update("\n");
    h.update(player);
    h.update("\n");
    h.update(std::to_string(ordinal));
    h.update("\n");
    h.update(row);
    return std::string(SYNC_ROW_ID_PREFIX) + h.hex();
}

std::string sync_row_rev(std::string_view row_id) {
    // The revision is made from the id alone, so a row sent twice carries the same id and the same
    // revision. The min keeps substr from throwing on an id shorter than the prefix.
    std::string_view hash = row_id.substr(std::min(row_id.size(), SYNC_ROW_ID_PREFIX.size()));
    return "1-" + std::string(hash.substr(0, 32));
}

std::optional<RowDocument> make_row_document(std::string_view device, std::string_view player,
                                             std::string_view row, std::size_t ordinal) {
    if (!sync_id_ok(device) || !sync_id_ok(player) || ordinal > MAX_ORDINAL || row.size() > SYNC_MAX_ROW_BYTES)
        return std::nullopt;
    // No line end and no quotes: the game never quotes a field, and the database's
    // check splits the row at its commas.
    if (row.find_first_of("\r\n\"") != std::string_view::npos) return std::nullopt;
    const std::string line = std::string(row) + "\r\n";
    ParsedLog parsed = parse_session_log(line);
    // The text must be exactly one record: a line that the parser skips, or that yields no row,
    // makes no document.
    if (parsed.rows.size() != 1 || parsed.skipped_lines != 0) return std::nullopt;
    // Only the row exactly as the game writes it: then its columns and its bytes say
    // one and the same thing, to the server's check as to this reader.
    if (session_log_line(parsed.rows[0]) != line || !valid_utf8(row)) return std::nullopt;
    // The database reads numbers as doubles: every count must be one exactly.
    for (const auto& [name, value] : record_numbers(parsed.rows[0]))
        if (value > MAX_EXACT_NUMBER || value < -MAX_EXACT_NUMBER) return std::nullopt;
    RowDocument doc;
    // Hashed without the line end added above, because the document stores the row without it and
    // the reader hashes it again from there.
    doc.id = sync_row_id(device, player, row, ordinal);
    doc.device = device;
    doc.player = player;
    doc.row = row;
    doc.ordinal = ordinal;
    doc.record = parsed.rows[0];
    doc.level_reached = levels_reached(doc.record);
    return doc;
}

// Checks nothing itself and relies on a document from make_row_document. The revision is always
// written, unlike in the device's document, as it follows from the id.
std::string row_document_json(const RowDocument& doc) {
    std::string out = "{";
    out += member("_id", json_quote(doc.id)) + ",";
    out += member("_rev", json_quote(sync_row_rev(doc.id))) + ",";
    out += member("type", json_quote(ROW_TYPE)) + ",";
    out += member("device", json_quote(doc.device)) + ",";
    out += member("player", json_quote(doc.player)) + ",";
    out += member("ordinal", std::to_string(doc.ordinal)) + ",";
    for (const auto& [name, text] : record_texts(doc.record)) out += member(name, json_quote(text)) + ",";
    for (const auto& [name, value] : record_numbers(doc.record)) out += member(name, std::to_string(value)) + ",";
    out += member("level_reached", std::to_string(doc.level_reached)) + ",";
    out += member("row", json_quote(doc.row));
    out += "}";
    return out;
}

std::string device_document_id(std::string_view device) {
    return std::string(SYNC_DEVICE_ID_PREFIX) + std::string(device);
}

bool sync_name_ok(std::string_view name) {
    // A code point takes at most four bytes, so a longer text is refused without decoding it. The
    // UTF-8 check has to come before the loop, which relies on it.
    if (name.empty() || name.size() > 4 * SYNC_MAX_NAME_CHARS || !valid_utf8(name)) return false;
    std::size_t chars = 0;
    bool blank = true;
    for (std::size_t i = 0; i < name.size();) {
        const char32_t c = code_point_at(name, i);
        if (is_forbidden_in_name(c)) return false;
        blank = blank && is_blank(c);
        ++chars;
    }
    // Counts code points, not bytes: a Hangul syllable of three bytes counts as one.
    return !blank && chars <= SYNC_MAX_NAME_CHARS;
}

bool sync_symbol_ok(std::string_view symbol) {
    if (symbol.empty() || symbol.size() > 32) return false;
    for (char c : symbol)
        if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
    return true;
}

std::optional<std::string> device_document_json(const DeviceDocument& doc) {
    if (!sync_id_ok(doc.device) || doc.players.size() > SYNC_MAX_PLAYERS) return std::nullopt;
    std::set<std::string_view> ids;
    std::string players = "[";
    for (const SyncPlayer& p : doc.players) {
        if (!sync_id_ok(p.id) || !sync_name_ok(p.name) || !sync_symbol_ok(p.symbol)) return std::nullopt;
        // insert reports false for an id already in the set, so a player listed twice spoils the
        // whole document.
        if (!ids.insert(p.id).second) return std::nullopt;
        // The text starts as "[", one character long, so the first player gets no comma and each
        // later one does.
        if (players.size() > 1) players += ",";
        players += "{" + member("id", json_quote(p.id)) + "," + member("name", json_quote(p.name)) + "," +
                   member("symbol", json_quote(p.symbol)) + "}";
    }
    players += "]";
    std::string out = "{";
    out += member("_id", json_quote(device_document_id(doc.device))) + ",";
    // CouchDB takes a document without a revision as a new one; to replace a stored one, its
    // current revision must be named.
    if (!doc.rev.empty()) out += member("_rev", json_quote(doc.rev)) + ",";
    out += member("type", json_quote(DEVICE_TYPE)) + ",";
    out += member("device", json_quote(doc.device)) + ",";
    out += member("players", players) + ",";
    // Written as null when there is no time, not left out: read_device_document refuses a document
    // without this member.
    out += member("last_sent", doc.last_sent ? json_quote(to_iso_string(*doc.last_sent)) : "null");
    out += "}";
    return out;
}

std::optional<RowDocument> read_row_document(std::string_view json) {
    const std::optional<JsonValue> parsed = parse_json(json, {SYNC_MAX_DOCUMENT_BYTES, 4, 200});
    if (!parsed || parsed->kind != JsonValue::Kind::OBJECT) return std::nullopt;
    const JsonValue& d = *parsed;
    static constexpr std::array<std::string_view, 20> NAMES = {
        "_id", "type", "device", "player", "ordinal", "row", "level_reached", SESSION_LOG_COLUMNS[0],
        SESSION_LOG_COLUMNS[1], SESSION_LOG_COLUMNS[2], SESSION_LOG_COLUMNS[3], SESSION_LOG_COLUMNS[4],
        SESSION_LOG_COLUMNS[5], SESSION_LOG_COLUMNS[6], SESSION_LOG_COLUMNS[7], SESSION_LOG_COLUMNS[8],
        SESSION_LOG_COLUMNS[9], SESSION_LOG_COLUMNS[10], SESSION_LOG_COLUMNS[11], "_deleted"};
    // A deletion mark is refused whatever its value, even false.
    if (!only_members(d, NAMES) || d.find("_deleted") || !rev_ok(d)) return std::nullopt;
    const std::string* id = string_member(d, "_id");
    const std::string* type = string_member(d, "type");
    const std::string* device = string_member(d, "device");
    const std::string* player = string_member(d, "player");
    const std::string* row = string_member(d, "row");
    const std::optional<std::size_t> ordinal = small_count(d.find("ordinal"));
    if (!id || !type || *type != ROW_TYPE || !device || !player || !row || !ordinal) return std::nullopt;
    // Only these four values are taken from the JSON. The record and the level are worked out
    // again from the row, so the columns beside it can only confirm it, never change it.
    std::optional<RowDocument> doc = make_row_document(*device, *player, *row, *ordinal);
    // One comparison covers all four values: an ordinal changed from 1 to 2 already gives another
    // hash.
    if (!doc || doc->id != *id) return std::nullopt;
    const std::string* rev = string_member(d, "_rev");
    // rev_ok has refused a revision that is no string, so a null pointer here means there is none,
    // which is accepted.
    if (rev && *rev != sync_row_rev(doc->id)) return std::nullopt;
    for (const auto& [name, text] : record_texts(doc->record)) {
        const std::string* value = string_member(d, name);
        if (!value || *value != text) return std::nullopt;
    }
    for (const auto& [name, value] : record_numbers(doc->record))
        if (!number_is(d.find(name), value)) return std::nullopt;
    if (!number_is(d.find("level_reached"), doc->level_reached)) return std::nullopt;
    return doc;
}

std::optional<DeviceDocument> read_device_document(std::string_view json) {
    const std::optional<JsonValue> parsed =
        parse_json(json, {SYNC_MAX_DOCUMENT_BYTES, 4, 10 + 4 * SYNC_MAX_PLAYERS + 20});
    if (!parsed || parsed->kind != JsonValue::Kind::OBJECT) return std::nullopt;
    const JsonValue& d = *parsed;
    static constexpr std::array<std::string_view, 5> NAMES = {"_id", "type", "device", "players", "last_sent"};
    if (!only_members(d, NAMES) || !rev_ok(d)) return std::nullopt;
    const std::string* id = string_member(d, "_id");
    const std::string* type = string_member(d, "type");
    const std::string* device = string_member(d, "device");
    const JsonValue* players = d.find("players");
    const JsonValue* last_sent = d.find("last_sent");
    if (!id || !type || *type != DEVICE_TYPE || !device || !sync_id_ok(*device) || *id != device_document_id(*device))
        return std::nullopt;
    if (!players || players->kind != JsonValue::Kind::ARRAY || players->items.size() > SYNC_MAX_PLAYERS ||
        !last_sent)
        return std::nullopt;
    DeviceDocument doc;
    doc.device = *device;
    // Kept so that device_document_json can name it when the document is written back.
    if (const std::string* rev = string_member(d, "_rev")) doc.rev = *rev;
    if (last_sent->kind == JsonValue::Kind::STRING) {
        LocalDateTime t;
        if (!parse_local_time(last_sent->text, t)) return std::nullopt;
        doc.last_sent = t;
    } else if (last_sent->kind != JsonValue::Kind::NUL) {
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 3> PLAYER_NAMES = {"id", "name", "symbol"};
    for (const JsonValue& p : players->items) {
        // Exactly three members, and the three names must all be found below, so there is no room
        // for an unknown or a repeated one.
        if (p.kind != JsonValue::Kind::OBJECT || p.members.size() != PLAYER_NAMES.size()) return std::nullopt;
        const std::string* pid = string_member(p, "id");
        const std::string* name = string_member(p, "name");
        const std::string* symbol = string_member(p, "symbol");
        if (!pid || !name || !symbol) return std::nullopt;
        doc.players.push_back({*pid, *name, *symbol});
    }
    // The same checks as the writer's: ids, names, symbols, no player twice.
    if (!device_document_json(doc)) return std::nullopt;
    return doc;
}

}  // namespace boramsol
