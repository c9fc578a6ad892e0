#pragma once
// The page check of an index file, run on the file's bytes before LMDB maps it: LMDB trusts the
// pages it reads, so a node offset, key size or page number damaged on disk would make it read
// outside the page or the file. Nothing outside platform/index includes this.

#include <cstddef>
#include <cstdint>
#include <span>

// Whether the file's pages hold together as LMDB writes them for an index file of ours: the two
// meta pages, and from the newer one the free-page tree and the key tree, every page reached once,
// within the file, of the kind and with the bounds its place needs, every node within its page.
bool AreIndexPagesSound(std::span<const uint8_t> theFile);

// The bytes at the start of a meta page that LMDB writes (its magic, page size, trees, last page
// and transaction number); what follows them in the page is unused.
inline constexpr size_t kIndexMetaBytes = 152;
// The page size a meta page's first kIndexMetaBytes give; 0 when it is none LMDB writes.
uint32_t IndexPageSizeOf(std::span<const uint8_t> theMeta);
