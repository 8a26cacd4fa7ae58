#pragma once

#include "base/dbtl/dlist.h"
#include "image/load/dsusie_api.h"

// One loaded plug-in.
struct _DSUSIEINFO {
    void* module = nullptr;
    DSusieIsSupported IsSupported = nullptr;
    DSusieGetPictureInfo GetPictureInfo = nullptr;
    DSusieGetPicture GetPicture = nullptr;
};

// The loaded plug-ins in load order.
dbtl::DList<_DSUSIEINFO>& _DSusieList();
