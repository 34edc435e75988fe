#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

void AddTVRoutes(TFakeService&) {}

}  // namespace fake
