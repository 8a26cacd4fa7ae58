/*
 * Parses the short text fields of bullet motion events into MotionCommand records. A small cursor
 * class steps over blank-separated items with the script tokenizer, reading numbers with
 * readTextNumber and words into a fixed buffer. Each per-field reader fills one command, and
 * readMotionCommands turns each event into zero or more commands stamped with its frame.
 * Generators whose words do not parse are dropped.
 */
#include "battle/bullet/ab_bullet_reader.h"

#include "battle/bullet/ab_bullet_math.h"
#include "battle/units/ab_text_number.h"

#include "game/script/script_report.h"

#include "base/kov/kovtoken.h"

#include <cmath>
#include <limits>
#include <string>

namespace ab {

namespace {

// Word buffer size, terminator included; longer words are cut.
constexpr size_t WORD_CAPACITY = 16;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Walks the blank-separated items of one text.
class Items {
public:
    explicit Items(const std::u16string& text) : at_(kovStrSkipSpace(text.c_str())) {}

    // Items end at the terminator or at the first line break, so only the first line of a text is
    // ever read.
    bool atEnd() const { return *at_ == 0 || *at_ == u'\n' || *at_ == u'\r'; }

    // Whether the current item starts with a number: a digit, or a sign or
    // point followed by one.
    bool startsNumber() const
    {
        const char16_t* p = at_;
        // E.g. "-.5" and "+3" start numbers, while "-x" and "." do not.
        if (*p == u'+' || *p == u'-')
            ++p;
        if (*p == u'.')
            ++p;
        return isDigit(*p);
    }

    // The number the current item starts with (0 when it starts none), then
    // on to the next item.
    float number()
    {
        // The cursor moves past the item even when it is not a number; the optional values are
        // guarded by startsNumber.
        const float value = readTextNumber(at_);
        next();
        return value;
    }

    int32_t integer()
    {
        const float value = number();
        // The negated comparison sends NaN to INT32_MIN as well; values at or past either int32
        // end saturate instead of converting out of range, e.g. 3e9 gives INT32_MAX.
        if (!(value > -2147483648.0f))
            return std::numeric_limits<int32_t>::min();
        if (value >= 2147483648.0f)
            return std::numeric_limits<int32_t>::max();
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int32_t>(value);
    }

    // The current item as a word (cut at WORD_CAPACITY - 1 units), then on.
    std::u16string word()
    {
        char16_t buffer[WORD_CAPACITY];
        kovStrGetToken(at_, buffer, WORD_CAPACITY, true);
        next();
        return buffer;
    }

private:
    // Always forward: an item the tokenizer cannot step over (a lone
    // escape at the end) is passed one unit at a time.
    void next()
    {
        if (atEnd())
            return;
        const char16_t* after = kovStrSkipToValue(at_);
        at_ = after > at_ ? after : at_ + 1;
    }

    const char16_t* at_;
};

// Script angles are in degrees; every stored angle is multiplied by this.
constexpr float DEGREES = DEGREES_TO_RADIANS;

void reportUnknownWord(const std::u16string& text)
{
    scriptReportError(u"[%ls] Script Error: unknown word in bullet motion(%ls)", text.c_str());
}

} // namespace

void readMove(const std::u16string& text, MotionCommand& command)
{
    Items items(text);
    command.kind = CommandKind::move;
    // The speed is always read, as 0 when the text has no number. The limit defaults to the speed,
    // so "3" reads as speed 3, limit 3, change 0.
    command.speed = toFixed(items.number());
    command.speedLimit = items.startsNumber() ? toFixed(items.number()) : command.speed;
    command.speedChange = items.startsNumber() ? toFixed(items.number()) : 0;
}

void readLockon(const std::u16string& text, MotionCommand& command)
{
    Items items(text);
    command.kind = CommandKind::lockon;
    const float rate = items.startsNumber() ? items.number() : 0.0f;
    // The rate is still in degrees when it serves as the limit's default, so both are converted
    // exactly once.
    command.rate = rate * DEGREES;
    command.rateLimit = (items.startsNumber() ? items.number() : rate) * DEGREES;
    command.rateChange = (items.startsNumber() ? items.number() : 0.0f) * DEGREES;
    command.lockonFlags = 0;
    // Unknown words are skipped without a report, unlike in the generator readers.
    while (!items.atEnd()) {
        const std::u16string word = items.word();
        if (word == u"continue")
            command.lockonFlags |= LOCKON_CONTINUE;
        else if (word == u"xz")
            command.lockonFlags |= LOCKON_XZ;
        else if (word == u"rotx")
            command.lockonFlags |= LOCKON_ROTX;
    }
}

RotationRange readRotationRange(const std::u16string& text)
{
    Items items(text);
    RotationRange range;
    // Four numbers are read without checks; a missing one reads as 0.
    range.axisFrom.x = items.number();
    range.axisFrom.y = items.number();
    range.axisFrom.z = items.number();
    range.angle = items.number() * DEGREES;
    // Without a second axis both ends match and width is never read, so an axis with an angle
    // alone leaves nothing random.
    range.axisTo = range.axisFrom;
    if (items.startsNumber()) {
        range.axisTo.x = items.number();
        range.axisTo.y = items.number();
        range.axisTo.z = items.number();
        if (items.startsNumber())
            range.width = items.number() * DEGREES;
    }
    return range;
}

LQuat readFixedRotation(const std::u16string& text)
{
    Items items(text);
    LVec3 axis;
    axis.x = items.number();
    axis.y = items.number();
    axis.z = items.number();
    const float angle = wrapRadians(items.number() * DEGREES);
    return axisRotation(axis, angle);
}

RotationRange readFixedRotations(const std::vector<std::u16string>& texts)
{
    RotationRange range;
    range.fixed = true;
    for (const std::u16string& text : texts)
        range.fixedRotation = compose(readFixedRotation(text), range.fixedRotation);
    return range;
}

void readGeneratorCounts(const std::u16string& text, MotionCommand& command)
{
    Items items(text);
    // No sign or range checks here; integer() saturates values outside int32.
    command.interval = items.integer();
    command.count = items.integer();
}

bool readPatternGenerator(const std::u16string& text, MotionCommand& command)
{
    Items items(text);
    command.kind = CommandKind::genPattern;
    command.interval = items.integer();
    command.count = items.integer();
    const std::u16string word = items.word();
    // Exact, case-sensitive match; the index found is the pattern index passed to
    // SpreadPatterns::rotations.
    static constexpr const char16_t* names[PATTERN_COUNT] = {u"r1", u"r2", u"r3", u"r4", u"r5"};
    for (int32_t i = 0; i < PATTERN_COUNT; ++i) {
        if (word == names[i]) {
            command.pattern = i;
            return true;
        }
    }
    // An unknown word, or an empty one when the text runs out, is reported along with the whole
    // text.
    reportUnknownWord(text);
    return false;
}

bool readCollisionGenerator(const std::u16string& text, MotionCommand& command)
{
    Items items(text);
    command.kind = CommandKind::genCollision;
    const std::u16string axis = items.word();
    if (axis == u"x")
        command.axis = GeneratorAxis::x;
    else if (axis == u"y")
        command.axis = GeneratorAxis::y;
    else if (axis == u"z")
        command.axis = GeneratorAxis::z;
    else if (axis == u"xz")
        command.axis = GeneratorAxis::xz;
    else {
        reportUnknownWord(text);
        return false;
    }
    // Any number of "exit" words sets the flag; any other word after the axis fails the whole
    // command.
    command.exitOnCollision = false;
    while (!items.atEnd()) {
        if (items.word() != u"exit") {
            reportUnknownWord(text);
            return false;
        }
        command.exitOnCollision = true;
    }
    return true;
}

std::vector<MotionCommand> readMotionCommands(const std::vector<BulletMotionEvent>& events)
{
    std::vector<MotionCommand> commands;
    for (const BulletMotionEvent& event : events) {
        // Negative frames are clamped to 0.
        const int32_t frame = event.frame < 0 ? 0 : event.frame;
        // The returned reference is used before the next emplace_back, which may reallocate
        // commands and invalidate it.
        auto add = [&](CommandKind kind) -> MotionCommand& {
            MotionCommand& command = commands.emplace_back();
            command.frame = frame;
            command.kind = kind;
            return command;
        };
        if (!event.move.empty())
            readMove(event.move, add(CommandKind::move));
        if (!event.lockon.empty())
            readLockon(event.lockon, add(CommandKind::lockon));
        if (event.rots.size() == 1)
            add(CommandKind::rotate).rotation = readRotationRange(event.rots[0]);
        else if (!event.rots.empty())
            add(CommandKind::rotate).rotation = readFixedRotations(event.rots);
        if (event.drots.size() == 1)
            add(CommandKind::spin).rotation = readRotationRange(event.drots[0]);
        else if (!event.drots.empty())
            add(CommandKind::spin).rotation = readFixedRotations(event.drots);
        if (event.rotYTop)
            add(CommandKind::faceUp);
        // Without binds the generator texts are ignored, while the commands already added for this
        // event are kept.
        if (event.binds.empty())
            continue;
        if (!event.genRand.empty()) {
            MotionCommand& command = add(CommandKind::genRandom);
            readGeneratorCounts(event.genRand, command);
            command.binds = event.binds;
        }
        if (!event.genSet.empty()) {
            MotionCommand& command = add(CommandKind::genSet);
            readGeneratorCounts(event.genSet, command);
            command.binds = event.binds;
        }
        if (!event.genPat.empty()) {
            MotionCommand& command = add(CommandKind::genPattern);
            if (readPatternGenerator(event.genPat, command))
                command.binds = event.binds;
            else
                commands.pop_back();
        }
        if (!event.genColl.empty()) {
            MotionCommand& command = add(CommandKind::genCollision);
            if (readCollisionGenerator(event.genColl, command))
                command.binds = event.binds;
            else
                commands.pop_back();
        }
    }
    return commands;
}

} // namespace ab
