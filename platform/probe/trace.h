// The device's trace: every platform call with an effect outside the calling program
// appends one event stamped with the device time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/kernel/light_mutex.h"
#include "platform/probe/chunked_list.h"

namespace ce {

class DeviceClock;
struct TraceEventRow;
struct TraceFieldRow;

struct TraceField {
    using Value = std::variant<int64_t, std::string, bool>;
    std::string key;
    Value value;

    TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::u16string_view v);
    TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    TraceField(std::string k, I v) : key(std::move(k)), value(static_cast<int64_t>(v)) {}
};

// One field as a recording passes it: the key and a text are views that live only for the
// call (a braced list of them, as Record takes it), so recording copies no string until it
// stores one.
struct TraceArg {
    using Value = std::variant<int64_t, std::string_view, bool, std::u16string_view>;
    std::string_view key;
    Value value;

    TraceArg(std::string_view k, std::string_view v) : key(k), value(v) {}
    TraceArg(std::string_view k, const std::string& v) : key(k), value(std::string_view(v)) {}
    TraceArg(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
    TraceArg(std::string_view k, std::u16string_view v) : key(k), value(v) {}
    TraceArg(std::string_view k, bool v) : key(k), value(v) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    TraceArg(std::string_view k, I v) : key(k), value(static_cast<int64_t>(v)) {}
};

struct TraceEvent {
    uint64_t t = 0;
    std::string event;
    std::vector<TraceField> fields;

    const TraceField* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    // A text field, and a number or flag field (as 1 or 0). A field the event lacks, or one of
    // another type, throws std::out_of_range: a misspelt lookup fails the test that makes it.
    std::string Text(std::string_view key) const;
    int64_t Number(std::string_view key) const;
    std::string ToJson() const;
    // The event of one line that ToJson wrote; nullopt for any other text.
    static std::optional<TraceEvent> FromJson(std::string_view line);
};

class Trace {
public:
    explicit Trace(const DeviceClock& clock) : clock_(clock) {}

    // The event and its fields must be in the schema (trace_schema.h), with their types; anything
    // else is a fault of the platform and stops the device.
    void Record(std::string_view event, std::initializer_list<TraceArg> fields) {
        Record(event, std::span<const TraceArg>(fields.begin(), fields.size()));
    }
    void Record(std::string_view event, std::span<const TraceArg> fields);
    void Record(std::string_view event, std::span<const TraceField> fields);
    std::vector<TraceEvent> Events() const;
    size_t Count() const;  // the events it holds
    // Throws std::invalid_argument for a name the schema does not know.
    std::vector<TraceEvent> EventsNamed(std::string_view event) const;
    std::string ToJsonLines() const;
    void Clear();
    // Called for each new event, in their order, with the trace locked (so it must not use
    // the trace): the runner streams the trace.
    void SetListener(std::function<void(const TraceEvent&)> listener);
    // Off: the events go to the listener only, and the trace holds none (a long run's memory
    // stays flat).
    void SetKeeping(bool keep);

private:
    const DeviceClock& clock_;
    mutable LightMutex mutex_;
    // Stored flat: an event points at its run of fields in one shared list of chunks, so
    // recording one neither allocates (but for a new chunk now and then) nor moves the others.
    // The row's type tells what `number` holds: a number, a flag (1 or 0), or where the text
    // starts in the shared text, `size` long.
    struct StoredField {
        const TraceFieldRow* row;
        int64_t number;
        size_t size;
    };
    // Names are the schema's own, so a stored event or field points at its row.
    struct Stored {
        uint64_t t;
        const TraceEventRow* row;
        const StoredField* fields;
        size_t count;
    };
    template <class Field>
    StoredField Keep(const TraceFieldRow* row, const Field& f);
    // With the lock held: records an event whose fields are its row's leading ones in order
    // (nearly every event), checking and keeping them in one pass; false, with nothing
    // recorded, when they are not so.
    template <class Field>
    bool AppendInRowOrder(const TraceEventRow& row, std::span<const Field> fields);
    template <class Field, class RowOfField>
    void Tell(uint64_t t, const TraceEventRow& row, std::span<const Field> fields, RowOfField rowOf);
    TraceField Unpack(const StoredField& f) const;
    template <class Field>
    void Append(std::string_view event, std::span<const Field> fields);
    // The schema's row of an event, remembered by where its name lies: a recording passes
    // the same literal each time, so the table is searched once per name and slot.
    const TraceEventRow* RowOf(std::string_view event);
    std::array<std::atomic<const TraceEventRow*>, 16> rows_{};
    TraceEvent Unpack(const Stored& s) const;
    static constexpr size_t kChunk = 1024;
    ChunkedList<Stored, kChunk> events_;
    ChunkedList<StoredField, kChunk> fields_;
    std::string texts_;
    std::function<void(const TraceEvent&)> listener_;
    TraceEvent told_;  // what the listener is given, reused so telling it allocates little
    bool keep_ = true;
};

// Why an event does not fit the schema; "" when it does.
std::string SchemaViolation(std::string_view event, std::span<const TraceField> fields);

std::string JsonEscape(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
void AppendUtf8(std::string& out, std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace ce
