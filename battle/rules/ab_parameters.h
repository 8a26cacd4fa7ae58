#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Game rules keep their numbers (life, gauges, counters) in integer parameter
// tables that scripts define and that hits change: one system table of the
// battle and one table per player, built from definitions the system script
// gives.
namespace ab {

// The most entries a parameter table or a definition list may have; scripts
// asking for more are refused.
inline constexpr int32_t MAX_PARAMETER_COUNT = 65536;

struct ParameterRecord {
    int32_t value = 0;
    int32_t min = 0;
    int32_t max = 0;
    // max - min as a float; 0 (min == max) switches clamping off.
    float range = 0.0f;
    // Indexes of parameters of the same table: changes apply only while the
    // sum of their values is below the limit.
    std::vector<int32_t> conditions;
    int32_t conditionLimit = 0;
    // Kept for the scripts; the battle gives it no meaning.
    int32_t flags = 0;

    // Sets min, max and range.
    void setRange(int32_t newMin, int32_t newMax);
    // Stores a value by the clamping rule: into [min, max] while range is not
    // 0 (min when below, else max when above), as given otherwise; a value
    // beyond the i32 range saturates.
    void store(int64_t newValue);
};

struct ParameterDefine {
    int32_t initial = 0;
    int32_t min = 0;
    int32_t max = 0;
    int32_t flags = 0;
};

// A list that only grows, with the refusal shared by every parameter list.
template <typename T>
bool growParameterList(std::vector<T>& list, int32_t count)
{
    if (count > MAX_PARAMETER_COUNT)
        return false;
    if (count > 0 && static_cast<size_t>(count) > list.size())
        list.resize(static_cast<size_t>(count));
    return true;
}

class ParameterTable {
public:
    size_t count() const { return records_.size(); }
    bool contains(int64_t index) const { return index >= 0 && static_cast<uint64_t>(index) < records_.size(); }
    ParameterRecord& operator[](size_t index) { return records_[index]; }
    const ParameterRecord& operator[](size_t index) const { return records_[index]; }

    // Only grows: a smaller or negative count keeps the table; new records
    // are zero. False, with the table unchanged, for a count above
    // MAX_PARAMETER_COUNT.
    bool grow(int32_t count) { return growParameterList(records_, count); }
    // Empties the table.
    void clear() { records_.clear(); }

    // Bounds and flags of a record; its value is clamped into the new bounds
    // when they are not equal.
    void define(size_t index, int32_t min, int32_t max, int32_t flags);
    // Replaces a record's conditions (an empty list removes them, limit 0).
    // False, with the record unchanged, when a condition names no record of
    // this table.
    bool setConditions(size_t index, const std::vector<int32_t>& conditions, int32_t limit);
    // Whether the record's conditions hold back changes: it has conditions
    // and their values sum (in 64 bits) to the limit or more.
    bool isBlocked(const ParameterRecord& record) const;

    // A player's table: one record per definition, with its bounds, flags
    // and initial value (clamped when the bounds differ).
    void buildFrom(const std::vector<ParameterDefine>& defines);

private:
    std::vector<ParameterRecord> records_;
};

} // namespace ab
