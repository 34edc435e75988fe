#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

void AddSyncRoutes(TFakeService&) {}

}  // namespace fake
