// The program's precompiled headers and GoogleTest's, for every test target.
#pragma once

#include "platform/Precompiled.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
