/*
 * Opens the file as an engine stream, names it in Shift-JIS, and runs the engine's object loader
 * while a FatalCapture is alive. A refused model therefore gives its captured message and a null
 * pointer instead of an escaping LExceptGame.
 */
#include "tools/l3do/l3do_load.h"

#include "base/dbtl/ddata.h"
#include "base/lerr/lexcept_game.h"
#include "base/text/convert.h"
#include "tools/fatal_capture.h"

namespace tools::l3do {

dbtl::rcptr<L3DObjectData> LoadModelFile(const std::string& path, std::ostream& err)
{
    dbtl::DData stream;
    if (!stream.Open(path.c_str(), dbtl::DData::kRead)) {
        err << "l3do: cannot open " << path << "\n";
        return {};
    }
    // Messages name the stream in Shift-JIS, as the engine's texts are.
    stream.SetName(text::utf8ToSjis(path).c_str());
    FatalCapture capture;
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    try {
        data->Load(stream);
    } catch (const LExceptGame&) {
        err << "l3do: " << capture.Message() << "\n";
        return {};
    }
    return data;
}

} // namespace tools::l3do
