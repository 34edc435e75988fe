#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

void AddSMSRoutes(TFakeService&) {}

}  // namespace fake
