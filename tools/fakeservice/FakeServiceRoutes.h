#pragma once
// The service's routes, one file per part of the service; each creates its
// tables in the store and adds its routes.
namespace fake {
class TFakeService;
void AddAccountRoutes(TFakeService& Service);  // login, adapter address, city weather, IP lookup
void AddSMSRoutes(TFakeService& Service);      // SMS, contact tree, groups, contacts
void AddTVRoutes(TFakeService& Service);       // TV programmes
void AddTravelRoutes(TFakeService& Service);   // flights, trains, stops
void AddSyncRoutes(TFakeService& Service);     // reminders and their deletion log
}  // namespace fake
