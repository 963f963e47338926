#pragma once
// The consumption-password prompt lives in the client core, where the door
// terminal links it too; the desk's screens still include it from here.
#include "core/shared/TF_Hyxf_Mm.h"
