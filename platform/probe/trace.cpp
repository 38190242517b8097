/*
 * Records events against the schema, keeps them packed, and turns them back into TraceEvent
 * objects or JSON lines, which it can also read again. Record leads to Append, which finds the
 * event's schema row, tries one pass for fields in row order, and otherwise checks and looks up
 * each field by name; an event that does not fit ends the process. A kept event points at its run
 * in fields_, and text fields there are offsets into texts_, so events_, fields_ and texts_ must
 * change together under mutex_. The listener is told under the same lock. The text conversions at
 * the end serve both recording and JSON.
 */
#include "platform/probe/trace.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "platform/kernel/clock.h"
#include "platform/probe/trace_schema.h"

namespace ce {

TraceField::TraceField(std::string k, std::u16string_view v) : key(std::move(k)), value(Utf16ToUtf8(v)) {}

// The first field with the key wins. The pointer leads into fields, so it is good only until that
// vector changes or the event goes away.
const TraceField* TraceEvent::Find(std::string_view key) const {
    for (const auto& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

namespace {

// The returned reference lies inside the event, so the event must outlive its use. Once this
// returns, the caller may take the value with std::get, since the kind has been checked.
const TraceField& FieldOrThrow(const TraceEvent& e, std::string_view key, const char* wanted) {
    const TraceField* f = e.Find(key);
    if (!f)
        throw std::out_of_range("the '" + e.event + "' event has no field '" + std::string(key) +
                                "': " + e.ToJson());
    // The wanted word is both the test and part of the message: "text" asks for a string, any
    // other wording accepts a number or a flag.
    bool fits = std::string_view(wanted) == "text" ? std::holds_alternative<std::string>(f->value)
                                                   : !std::holds_alternative<std::string>(f->value);
    if (!fits)
        throw std::out_of_range("the field '" + std::string(key) + "' of the '" + e.event +
                                "' event is not " + wanted + ": " + e.ToJson());
    return *f;
}

TraceType TypeOf(const TraceField::Value& v) {
    if (std::holds_alternative<int64_t>(v)) return TraceType::Number;
    if (std::holds_alternative<bool>(v)) return TraceType::Flag;
    return TraceType::Text;
}
TraceType TypeOf(const TraceArg::Value& v) {
    // Indexed by the variant's alternative, so the entries must stand in the order of
    // TraceArg::Value: both the UTF-8 and the UTF-16 view count as Text. The assert below catches
    // a changed count, but not a changed order.
    static constexpr TraceType kByIndex[] = {TraceType::Number, TraceType::Text, TraceType::Flag, TraceType::Text};
    static_assert(std::variant_size_v<TraceArg::Value> == std::size(kByIndex));
    return kByIndex[v.index()];
}

std::string_view KeyOf(const TraceField& f) {
    return f.key;
}
std::string_view KeyOf(const TraceArg& f) {
    return f.key;
}

// The field must hold text, or std::get throws; Keep and Tell look at the row's type first, after
// the field was checked against it.
void AppendText(std::string& out, const TraceField& f) {
    out += std::get<std::string>(f.value);
}
void AppendText(std::string& out, const TraceArg& f) {
    if (auto v = std::get_if<std::string_view>(&f.value))
        out += *v;
    else
        AppendUtf8(out, std::get<std::u16string_view>(f.value));
}

// A number, or a flag as 1 or 0.
int64_t NumberOf(const TraceField& f) {
    if (auto b = std::get_if<bool>(&f.value)) return *b ? 1 : 0;
    return std::get<int64_t>(f.value);
}
int64_t NumberOf(const TraceArg& f) {
    if (auto b = std::get_if<bool>(&f.value)) return *b ? 1 : 0;
    return std::get<int64_t>(f.value);
}

// The type decides which of number and text is used; the other is ignored. So a text field may
// arrive with its offset in number, and a flag is rebuilt from 1 or 0.
TraceField MakeField(std::string_view key, TraceType type, int64_t number, std::string_view text) {
    switch (type) {
        case TraceType::Number:
            return TraceField(std::string(key), number);
        case TraceType::Flag:
            return TraceField(std::string(key), number != 0);
        case TraceType::Text:
            break;
    }
    return TraceField(std::string(key), std::string(text));
}

}  // namespace

std::string TraceEvent::Text(std::string_view key) const {
    return std::get<std::string>(FieldOrThrow(*this, key, "text").value);
}

int64_t TraceEvent::Number(std::string_view key) const {
    const TraceField& f = FieldOrThrow(*this, key, "a number");
    // FieldOrThrow has ruled out text, so what is not a flag here is a number.
    if (auto b = std::get_if<bool>(&f.value)) return *b ? 1 : 0;
    return std::get<int64_t>(f.value);
}

namespace {

// Most events name their row's leading fields in the row's order: valid without a search,
// since a row's field names are distinct.
template <class Field>
bool InRowOrder(const TraceEventRow& row, std::span<const Field> fields) {
    // Fewer fields than the row has is fine: for a row of title, class, op, hwnd the list title,
    // class passes, while class, title does not and has to be searched by name.
    if (fields.size() > row.fields.size()) return false;
    for (size_t i = 0; i < fields.size(); ++i)
        if (!SameName(KeyOf(fields[i]), row.fields[i].name) || TypeOf(fields[i].value) != row.fields[i].type)
            return false;
    return true;
}

// Finds the first thing wrong, field by field: an unknown name, then a wrong type, then a repeat
// of an earlier field. Fields missing from the row are no violation.
template <class Field>
std::string Violation(std::string_view event, std::span<const Field> fields) {
    const TraceEventRow* row = FindTraceEvent(event);
    if (!row) return "unknown trace event '" + std::string(event) + "' (known: " + TraceEventNames() + ")";
    if (InRowOrder(*row, fields)) return "";
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string key(KeyOf(fields[i]));
        const TraceFieldRow* f = row->Field(key);
        if (!f)
            return "the '" + std::string(event) + "' event has no field '" + key + "' (its fields: " +
                   row->FieldNames() + ")";
        if (f->type != TypeOf(fields[i].value))
            return "the field '" + key + "' of the '" + std::string(event) + "' event is " +
                   TraceTypeName(f->type) + ", not " + TraceTypeName(TypeOf(fields[i].value));
        // Only the fields before this one are compared, so a pair is reported at its second
        // member.
        for (size_t j = 0; j < i; ++j)
            if (KeyOf(fields[j]) == key)
                return "the field '" + key + "' of the '" + std::string(event) + "' event is given twice";
    }
    return "";
}

}  // namespace

std::string SchemaViolation(std::string_view event, std::span<const TraceField> fields) {
    return Violation(event, fields);
}

// The time and name come first, then the fields in their stored order. An event "beep" at time 5
// with no fields gives {"t":5,"event":"beep"}. FromJson compares its input with this text, so a
// change of layout here must be matched there.
std::string TraceEvent::ToJson() const {
    std::string out = "{\"t\":" + std::to_string(t) + ",\"event\":\"" + JsonEscape(event) + "\"";
    for (const auto& f : fields) {
        out += ",\"" + JsonEscape(f.key) + "\":";
        if (auto n = std::get_if<int64_t>(&f.value))
            out += std::to_string(*n);
        else if (auto b = std::get_if<bool>(&f.value))
            out += *b ? "true" : "false";
        else
            out += "\"" + JsonEscape(std::get<std::string>(f.value)) + "\"";
    }
    out += "}";
    return out;
}

void Trace::Record(std::string_view event, std::span<const TraceArg> fields) {
    Append(event, fields);
}

void Trace::Record(std::string_view event, std::span<const TraceField> fields) {
    Append(event, fields);
}

template <class Field>
void Trace::Append(std::string_view event, std::span<const Field> fields) {
    // Checked in every build: a table lookup per event, and a misspelt name would otherwise
    // only show as an expectation that can never hold.
    const TraceEventRow* row = RowOf(event);
    // The fast attempt stores the whole event or nothing, so after a false the code below can
    // start afresh.
    if (row) {
        std::lock_guard lock(mutex_);
        if (AppendInRowOrder(*row, fields)) return;
    }
    // The check reads only the schema and the caller's fields, so it runs without the lock. An
    // unknown event always gives a message here, which is why row can be used without a null test
    // further down.
    if (std::string why = Violation(event, fields); !why.empty()) {
        std::fprintf(stderr, "trace: %s\n", why.c_str());
        std::abort();
    }
    // Valid fields out of their row's order: each found by name.
    auto rowOf = [&](size_t i) { return row->Field(KeyOf(fields[i])); };
    std::lock_guard lock(mutex_);
    // Stamped under the lock, so the stored order is the order of the stamps.
    const uint64_t t = clock_.NowMs();
    if (keep_) {
        StoredField* run = fields_.AppendRun(fields.size());
        // The run keeps the caller's order, not the row's; each entry carries its own row pointer,
        // so reading back does not depend on position.
        for (size_t i = 0; i < fields.size(); ++i) run[i] = Keep(rowOf(i), fields[i]);
        events_.push_back(Stored{t, row, run, fields.size()});
    }
    if (listener_) Tell(t, *row, fields, rowOf);
}

template <class Field>
bool Trace::AppendInRowOrder(const TraceEventRow& row, std::span<const Field> fields) {
    const size_t n = fields.size();
    // A list longer than the row cannot match it. Returning false leaves it to Append to name the
    // field at fault.
    if (n > row.fields.size() || n > kChunk) return false;
    auto inRow = [&](size_t i) { return &row.fields[i]; };
    // With nothing to store, the fields are checked in full before the listener hears of the
    // event.
    if (!keep_) {
        if (!InRowOrder(row, fields)) return false;
        if (listener_) Tell(clock_.NowMs(), row, fields, inRow);
        return true;
    }
    // Remembered so that text added by the first fields can be cut off again if a later one does
    // not match.
    const size_t textStart = texts_.size();
    const TraceFieldRow* rowFields = row.fields.data();  // read once: the stores below may alias it
    StoredField* run = fields_.AppendRun(n);
    for (size_t i = 0; i < n; ++i) {
        const TraceFieldRow& f = rowFields[i];
        // The check comes before Keep, which relies on the value having the row's type when it
        // takes it out of the variant.
        if (!SameName(KeyOf(fields[i]), f.name) || TypeOf(fields[i].value) != f.type) {
            // Undoes the partial event: if the third field fails, the run and the text of the
            // first two both go, and Append then stores the event from the start by name.
            fields_.DropRun(n);
            texts_.resize(textStart);
            return false;
        }
        run[i] = Keep(&f, fields[i]);
    }
    // Append holds the lock here, so stamps are taken in the order the events are stored. The
    // event is added only after its whole run is filled.
    const uint64_t t = clock_.NowMs();
    events_.push_back(Stored{t, &row, run, n});
    if (listener_) Tell(t, row, fields, inRow);
    return true;
}

// Hands an event on as it was recorded; with the lock held.
template <class Field, class RowOfField>
void Trace::Tell(uint64_t t, const TraceEventRow& row, std::span<const Field> fields, RowOfField rowOf) {
    // The same told_ object is refilled for each event, so a listener that wants to keep an event
    // must copy it before it returns.
    told_.t = t;
    told_.event.assign(row.name);
    told_.fields.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        const TraceFieldRow* f = rowOf(i);
        std::string text;
        if (f->type == TraceType::Text) AppendText(text, fields[i]);
        // Text goes in with the number 0, because NumberOf would throw on a text value.
        told_.fields.push_back(MakeField(f->name, f->type, f->type == TraceType::Text ? 0 : NumberOf(fields[i]), text));
    }
    listener_(told_);
}

const TraceEventRow* Trace::RowOf(std::string_view event) {
    // The name's address picks one of 16 slots: 0x1000 shifted by 3 is 512, slot 0, and 0x1008
    // gives 513, slot 1. Names that share a slot merely push each other out, which costs a search
    // but never gives a wrong row.
    std::atomic<const TraceEventRow*>& slot = rows_[(reinterpret_cast<uintptr_t>(event.data()) >> 3) % rows_.size()];
    const TraceEventRow* row = slot.load(std::memory_order_relaxed);
    // Compares address and length, not the text. That is enough because a slot only ever holds
    // rows found through their own text; a caller's buffer could hold another name at the same
    // address later. Append calls this before it locks, hence the atomic slots.
    if (row && row->name.data() == event.data() && row->name.size() == event.size()) return row;
    row = FindTraceEvent(event);
    // Only a name that is the schema's own text is remembered by its place.
    if (row && row->name.data() == event.data()) slot.store(row, std::memory_order_relaxed);
    return row;
}

template <class Field>
Trace::StoredField Trace::Keep(const TraceFieldRow* row, const Field& f) {
    if (row->type != TraceType::Text) return StoredField{row, NumberOf(f), 0};
    // An offset is kept rather than a pointer, since texts_ may move as it grows. With 10 bytes
    // already there, "abc" is kept as number 10, size 3. The size is measured after appending, so
    // UTF-16 input is counted in its UTF-8 bytes.
    const size_t start = texts_.size();
    AppendText(texts_, f);
    return StoredField{row, static_cast<int64_t>(start), texts_.size() - start};
}

TraceField Trace::Unpack(const StoredField& f) const {
    // The view into texts_ is valid only while the lock is held; MakeField copies it into the
    // field's own string.
    const std::string_view text = f.row->type == TraceType::Text
                                      ? std::string_view(texts_).substr(static_cast<size_t>(f.number), f.size)
                                      : std::string_view();
    return MakeField(f.row->name, f.row->type, f.number, text);
}

TraceEvent Trace::Unpack(const Stored& s) const {
    TraceEvent e{s.t, std::string(s.row->name), {}};
    e.fields.reserve(s.count);
    for (size_t i = 0; i < s.count; ++i) e.fields.push_back(Unpack(s.fields[i]));
    return e;
}

// Applies to events recorded from now on; those already held stay until Clear.
void Trace::SetKeeping(bool keep) {
    std::lock_guard lock(mutex_);
    keep_ = keep;
}

namespace {

// A strict reader of what ToJson writes; the caller compares the event written back.
class JsonLine {
public:
    explicit JsonLine(std::string_view text) : s_(text) {}

    bool Take(char c) {
        if (i_ >= s_.size() || s_[i_] != c) return false;
        ++i_;
        return true;
    }
    // A failed match consumes nothing, so the caller can try one word after another. i_ never
    // passes the end, so substr cannot throw, and a remainder that is too short simply compares
    // unequal.
    bool Take(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }
    bool AtEnd() const { return i_ == s_.size(); }
    char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    // Reads a quoted string and undoes JsonEscape. After a false the position has moved and out
    // may hold part of the text, so the caller has to give up on the line.
    bool String(std::string* out) {
        if (!Take('"')) return false;
        out->clear();
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (i_ >= s_.size()) return false;
            switch (s_[i_++]) {
                case '"':
                    out->push_back('"');
                    break;
                case '\\':
                    out->push_back('\\');
                    break;
                case 'n':
                    out->push_back('\n');
                    break;
                case 'r':
                    out->push_back('\r');
                    break;
                case 't':
                    out->push_back('\t');
                    break;
                case 'u': {
                    if (i_ + 4 > s_.size()) return false;
                    unsigned v = 0;
                    for (int k = 0; k < 4; ++k) {
                        char h = s_[i_++];
                        // Each hex digit shifts the earlier ones up by four bits: 001b goes 0, 0,
                        // 1, 0x1b. Capital digits are refused, as JsonEscape writes small ones.
                        v <<= 4;
                        if (h >= '0' && h <= '9')
                            v |= static_cast<unsigned>(h - '0');
                        else if (h >= 'a' && h <= 'f')
                            v |= static_cast<unsigned>(h - 'a' + 10);
                        else
                            return false;
                    }
                    if (v >= 0x20) return false;
                    out->push_back(static_cast<char>(v));
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool Number(int64_t* out) {
        // Spellings such as -0 or 007 get through this reader; FromJson turns them away when it
        // compares the text written back.
        bool negative = Take('-');
        if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') return false;
        uint64_t v = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            uint64_t digit = static_cast<uint64_t>(s_[i_++] - '0');
            // Tests before multiplying, so v never wraps. At 1844674407370955161 a next digit of 5
            // reaches exactly UINT64_MAX and passes, while 6 is refused.
            if (v > (UINT64_MAX - digit) / 10) return false;
            v = v * 10 + digit;
        }
        // The negative range reaches one further: 9223372036854775808 is accepted only with a
        // minus sign. Negating in unsigned arithmetic below avoids overflow for that value.
        if (v > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return false;
        *out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
        return true;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

std::optional<TraceEvent> TraceEvent::FromJson(std::string_view line) {
    JsonLine in(line);
    TraceEvent e;
    int64_t t = 0;
    // The time is unsigned in the event but is read as a signed number, so a negative one is
    // refused before the conversion.
    if (!in.Take("{\"t\":") || !in.Number(&t) || t < 0 || !in.Take(",\"event\":") || !in.String(&e.event))
        return std::nullopt;
    e.t = static_cast<uint64_t>(t);
    while (in.Take(',')) {
        std::string key;
        if (!in.String(&key) || !in.Take(':')) return std::nullopt;
        // The first character tells the type: a quote means text, then the two flag words are
        // tried, and anything else must be a number.
        if (in.Peek() == '"') {
            std::string text;
            if (!in.String(&text)) return std::nullopt;
            e.fields.emplace_back(std::move(key), std::move(text));
        } else if (in.Take("true")) {
            e.fields.emplace_back(std::move(key), true);
        } else if (in.Take("false")) {
            e.fields.emplace_back(std::move(key), false);
        } else {
            int64_t n = 0;
            if (!in.Number(&n)) return std::nullopt;
            e.fields.emplace_back(std::move(key), n);
        }
    }
    if (!in.Take('}') || !in.AtEnd()) return std::nullopt;
    // Only the text ToJson writes: one spelling for each event.
    if (e.ToJson() != line) return std::nullopt;
    return e;
}

size_t Trace::Count() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

// The events are copied out under the lock, so the result stays valid after later recordings or a
// Clear.
std::vector<TraceEvent> Trace::Events() const {
    std::lock_guard lock(mutex_);
    std::vector<TraceEvent> out;
    out.reserve(events_.size());
    events_.ForEach([&](const Stored& s) { out.push_back(Unpack(s)); });
    return out;
}

std::vector<TraceEvent> Trace::EventsNamed(std::string_view event) const {
    // An unknown name throws, so an empty result means that no such event is held, not that the
    // name was misspelt.
    if (!FindTraceEvent(event))
        throw std::invalid_argument("unknown trace event '" + std::string(event) +
                                    "' (known: " + TraceEventNames() + ")");
    std::lock_guard lock(mutex_);
    std::vector<TraceEvent> out;
    events_.ForEach([&](const Stored& s) {
        if (s.row->name == event) out.push_back(Unpack(s));
    });
    return out;
}

std::string Trace::ToJsonLines() const {
    std::lock_guard lock(mutex_);
    std::string out;
    // Every line ends in a newline, the last one too; a trace with no events gives an empty
    // string.
    events_.ForEach([&](const Stored& s) { out += Unpack(s).ToJson() + "\n"; });
    return out;
}

void Trace::Clear() {
    std::lock_guard lock(mutex_);
    // All three go together: events point into fields_, and text fields hold offsets into texts_.
    events_.clear();
    fields_.clear();
    texts_.clear();
}

void Trace::SetListener(std::function<void(const TraceEvent&)> listener) {
    // Tell runs with this lock held, so the listener is not replaced in the middle of a call. An
    // empty function turns the telling off.
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned, so that bytes from 0x80 up do not look like negative control characters;
    // they pass through unchanged and UTF-8 text stays whole.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    AppendUtf8(out, text);
    return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i skips the low half, which would otherwise be taken for a lone
            // surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The values for a byte that starts no sequence, or whose sequence is cut off by the end
        // of the text: it becomes U+FFFD and one byte is consumed, so the loop always moves on.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // The lead byte gives the high bits and the next byte the low six: C3 A9 is (3 << 6) |
            // 0x29 = 0xE9.
            cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < text.size()) {
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < text.size()) {
            cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) |
                 (text[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // Beyond 16 bits a pair is needed: 0x1F600 less 0x10000 is 0xF600, whose upper part
            // 0x3D gives D83D and lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

}  // namespace ce
