// Programs linked with the allocation switch (the zolv_zero_alloc_switch object library) get a
// ZeroAlloc that can be made to fail, so the out-of-memory paths can be exercised. It takes the
// place of the product's own at link time; nothing in the product knows of it.
#pragma once

// Makes every following ZeroAlloc fail (or succeed again).
void SetZeroAllocFailure(bool fail);
