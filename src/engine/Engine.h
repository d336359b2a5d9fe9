#pragma once
// Everything game code needs from the engine.
#include "engine/Media.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Registry.h"
#include "engine/SceneData.h"
#include "engine/Widgets.h"
#include "engine/World.h"
#include "platform/Services.h"
