#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"

#include <functional>

// The pack layer: the 3D engine names its data files by pack number and file
// name. A pack is a "DMF " container next to the program (extension "dmf"),
// a directory under the application directory, or whatever the registered
// override serves. Every failure here is a fatal engine error (lErrFatal),
// except the boolean results of the existence and search functions.

// What serves the packs when it is registered: the framework's virtual files.
class LFmOverride : public dbtl::DObject {
public:
    virtual bool IsDataExist(const char* name) = 0;
    virtual bool OpenData(const char* path, dbtl::DData& stream, unsigned mode) = 0;
};

// The pack that the sound-effect manager and the music player pass to every
// call: start-up sets it to the number of the one pack it registers.
extern int lfmCurrentPack;

// The pack's number; a name registered before keeps its number.
int lfmRegistPack(const char* name);
// Registers the override (null clears it); a second one is fatal.
void lfmRegistOverride(const dbtl::rcptr<LFmOverride>& override);
// Empties the pack table and clears the override.
void lfmTerm();
// The directory of the program, against which disk packs are resolved.
void lfmSetAppDirectory(const char* directory);

// The path of a pack's file for messages (264 bytes).
char* lfmGetPackFileName(int pack, char* output, const char* name);
bool lfmIsPackDataExist(int pack, const char* name);
// The name itself when the pack holds it, else name + '.' + the first
// extension of the ':'-separated list that it holds; false (and the bare
// name) when there is none. The output holds 264 bytes.
bool lfmSearchPackDataExt(char* output, int pack, const char* name, const char* extensions);
// The same search over any test of a candidate name: the first of the name
// itself and name + '.' + each extension of the list, in that order, that
// `accept` takes goes to the output (264 bytes); false (and the bare name)
// when it takes none.
bool lfmSearchNameExt(char* output, const char* name, const char* extensions,
                      const std::function<bool(const char*)>& accept);
// Opens a pack's file into the stream for reading.
void lfmOpenPackData(int pack, dbtl::DData& stream, const char* name);
bool lfmOpenData(const char* path, dbtl::DData& stream, unsigned mode);
