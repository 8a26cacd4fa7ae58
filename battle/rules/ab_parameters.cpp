/*
 * Implements the clamping rule and the table operations on parameter records. setRange derives the
 * float range that store tests before it clamps, so every path that changes bounds calls setRange
 * before it stores. Both define and buildFrom clamp values into new bounds, and isBlocked reads
 * condition indexes that setConditions checked against this table.
 */
#include "battle/rules/ab_parameters.h"

#include "battle/units/ab_units.h"

namespace ab {

void ParameterRecord::setRange(int32_t newMin, int32_t newMax)
{
    min = newMin;
    max = newMax;
    // Subtracting in 64 bits keeps a span such as INT32_MAX - INT32_MIN from overflowing. Any
    // nonzero difference gives a nonzero float, so only min == max turns clamping off.
    range = static_cast<float>(int64_t{newMax} - newMin);
}

void ParameterRecord::store(int64_t newValue)
{
    // With min 0 and max 100, store(150) keeps 100. With min == max, 150 is kept as given.
    if (range != 0.0f) {
        if (newValue < min)
            newValue = min;
        else if (newValue > max)
            newValue = max;
    }
    value = saturateToInt32(newValue);
}

void ParameterTable::define(size_t index, int32_t min, int32_t max, int32_t flags)
{
    ParameterRecord& record = records_[index];
    record.setRange(min, max);
    // With equal bounds the old value stays as it was.
    if (record.range != 0.0f)
        record.store(record.value);
    record.flags = flags;
}

bool ParameterTable::setConditions(size_t index, const std::vector<int32_t>& conditions, int32_t limit)
{
    for (int32_t condition : conditions)
        if (!contains(condition))
            return false;
    ParameterRecord& record = records_[index];
    record.conditions = conditions;
    record.conditionLimit = conditions.empty() ? 0 : limit;
    return true;
}

bool ParameterTable::isBlocked(const ParameterRecord& record) const
{
    if (record.conditions.empty())
        return false;
    int64_t sum = 0;
    for (int32_t condition : record.conditions)
        sum += records_[static_cast<size_t>(condition)].value;
    // With conditions {2, 3} whose values are 1 and 2, and limit 3, the sum 3 reaches the limit
    // and changes are blocked.
    return sum >= record.conditionLimit;
}

void ParameterTable::buildFrom(const std::vector<ParameterDefine>& defines)
{
    // Every record is reset first, so conditions and values from a previous table do not carry
    // over.
    records_.assign(defines.size(), ParameterRecord{});
    for (size_t i = 0; i < defines.size(); ++i) {
        ParameterRecord& record = records_[i];
        record.setRange(defines[i].min, defines[i].max);
        record.store(defines[i].initial);
        record.flags = defines[i].flags;
    }
}

} // namespace ab
