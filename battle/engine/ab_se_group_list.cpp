/*
 * Builds the flat list of sound-effect group names, each entry a name, a NUL and one type unit,
 * with a final NUL that reads as an empty name. The sound-effect directory is prefixed exactly as
 * given, with no separator added, while the stage and player directories add only their last
 * component.
 */
#include "battle/engine/ab_se_group_list.h"

#include <string>

namespace ab {

namespace {

constexpr size_t COMPONENT_CAPACITY = 127;
constexpr char16_t TYPE_EFFECTS = 1;
constexpr char16_t TYPE_VOICE = 2;

// The last component of a '/'-separated directory, without its trailing '/'.
std::u16string lastComponent(const char16_t* directory)
{
    std::u16string path = directory ? directory : u"";
    // Trailing slashes go first, so "a/b/" and "a/b" both give "b"; a null or all-slash directory
    // gives an empty component.
    while (!path.empty() && path.back() == u'/')
        path.pop_back();
    const size_t slash = path.rfind(u'/');
    std::u16string component = slash == std::u16string::npos ? path : path.substr(slash + 1);
    // A longer component is cut to 127 units, not rejected.
    if (component.size() > COMPONENT_CAPACITY)
        component.resize(COMPONENT_CAPACITY);
    return component;
}

void append(std::vector<char16_t>& list, const std::u16string& name, char16_t type)
{
    list.insert(list.end(), name.begin(), name.end());
    list.push_back(u'\0');
    list.push_back(type);
}

} // namespace

std::vector<char16_t> makeSeGroupList(const char16_t* seDirectory, const char16_t* stageDirectory,
                                      const char16_t* playerDirectory, bool withStage)
{
    const std::u16string se = seDirectory ? seDirectory : u"";
    const std::u16string stage = lastComponent(stageDirectory);
    std::vector<char16_t> list;
    append(list, se + u"systemCommon", TYPE_EFFECTS);
    append(list, se + u"system" + stage, TYPE_EFFECTS);
    if (playerDirectory) {
        const std::u16string player = se + u"player" + lastComponent(playerDirectory);
        append(list, player + u"Common", TYPE_EFFECTS);
        append(list, player + stage, TYPE_EFFECTS);
        append(list, player + u"Voice", TYPE_VOICE);
    }
    if (withStage)
        append(list, se + u"stage" + stage, TYPE_EFFECTS);
    list.push_back(u'\0');
    return list;
}

} // namespace ab
