#include "engine/core/app_info.h"
