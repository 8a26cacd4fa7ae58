#pragma once

#include "model/data/l3d_objectdata.h"
#include "render/renderer/l3d_nameref.h"
#include "tools/l3do/l3do_description.h"

#include <functional>
#include <string>

// A model description that uses every record kind: two parts (the first
// skinned over a small bone forest, with maps, options and stored runtime
// groups), a part group, two collision groups, two animations and the model's
// own options, areas and events of every kind.
tools::l3do::Model FullModel();

// Loads file bytes through a memory stream named `name`; a refused file
// throws LExceptGame.
dbtl::rcptr<L3DObjectData> LoadModel(const std::string& bytes, const char* name = "test.dgo");

// The fatal message a call raises (without the message box's caption), or
// `none` when it returns.
std::string FatalOf(const std::function<void()>& call, const char* none = "none");

// The fatal message the loader gives for the bytes (without the message
// box's caption), or "loaded" when it takes them.
std::string LoadFailure(const std::string& bytes, const char* name = "test.dgo");

// The text a name reference designates.
std::string Text(const L3D_NAMEREF& ref);

// Element `n` (0-based) of a list.
template <class T>
dbtl::rcptr<T> Nth(dbtl::DList<T>& list, std::uint32_t n)
{
    auto at = list.GetHeadPosition();
    while (n-- != 0)
        at = list.GetNextPosition(at);
    return list.GetAt(at);
}
