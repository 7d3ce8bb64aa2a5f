#pragma once
// The pointer and the fingers (engine/core/Pointer.h), with the camera that
// casts their rays and the box colliders the rays hit.
#include "engine/core/Pointer.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Camera.h"
