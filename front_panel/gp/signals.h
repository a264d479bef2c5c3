// The signal objects of an instance: two per kind (channel "C", file "F",
// computed "M") in a pool inside the instance record, with their names,
// colours and labels. A signal is never moved; the live ones of each kind
// are listed in pool order.
#pragma once

#include "data/globals.h"

// Signal kinds.
enum SignalKind { SIGNAL_CHANNEL = 0, SIGNAL_FILE = 1, SIGNAL_COMPUTED = 2 };

// Makes a signal of the kind in the first free pool slot: named after its
// kind and slot ("C1", "F2"), coloured after them, labelled
// "<name>: <description>" (cut to fit the label), belonging to homeGraph.
// The pointer becomes the signal's channel record (kind 0), its source path
// (kind 1) or its formula table (kind 2). A third signal of a kind is
// refused with a message and nothing is made: nullptr.
SignalRec* scCreate(Globals* g, int kind, int homeGraph, const char* description, void* pointer);
