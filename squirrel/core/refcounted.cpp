#include "squirrel/core/refcounted.h"

#include "squirrel/core/sharedstate.h"

SQRefCounted::~SQRefCounted() = default;

SQCollectable::SQCollectable(SQSharedState* ss) : _sharedstate(ss) { ss->AddToChain(this); }

SQCollectable::~SQCollectable() { _sharedstate->RemoveFromChain(this); }
