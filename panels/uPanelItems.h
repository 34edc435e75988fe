#pragma once
// Registers the item classes built so far with the item factory, and the
// Type values that make no item but give the panel their kind.
void RegisterPanelItems();
