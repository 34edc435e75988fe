#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

void AddTravelRoutes(TFakeService&) {}

}  // namespace fake
