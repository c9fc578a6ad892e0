// The linear form against hand-written packing of the same bytes:
//   (a) a store-form round trip of an item-sized record (a zOID, ten 16/32-bit fields, two strings,
//       a 20-id list) against memcpy packing and unpacking of the same fields;
//   (b) a 500-id list written and read against memcpy of the same 4,000 bytes.
// The last line is "ratio: <(b) ours / memcpy>"; the table shows (a)'s ratio beside it.

#include "items/oid.h"
#include "items/simple_oid_list.h"
#include "platform/core/dyn_string.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The fields that both record benchmarks carry through a round trip. In the hand-packed layout
// they take 256 bytes: 8 for the id, 30 for the numbers, 2 + 36 and 2 + 14 for the strings, and 4
// + 20 * 8 for the list.
struct Record {
    zOID myID;
    uint16_t myShorts[5];
    uint32_t myLongs[5];
    cDynString myTitle;
    cDynString myAuthor;
    zSimplezOIDList myChildren;
};

Record MakeRecord()
{
    Record r;
    r.myID = zOID(4101, 0u, 123456u);
    // The longs are multiples of one pattern, from 0x01020304 up to 0x050A0F14 at i = 4, so none
    // overflows 32 bits.
    for (int i = 0; i < 5; ++i) {
        r.myShorts[i] = uint16_t(1000 + i);
        r.myLongs[i] = 0x01020304u * uint32_t(i + 1);
    }
    r.myTitle = "Quarterly notes on the new catalogue";
    r.myAuthor = "Editorial desk";
    for (uint32_t i = 0; i < 20; ++i)
        r.myChildren.Append(zOID(i + 1, uint16_t(4101)));
    return r;
}

// The order of the calls is the layout: ReadRecord has to take the fields back in this same order,
// each short followed by its long.
void WriteRecord(zLinearizer& theOut, const Record& r)
{
    theOut.WritezOID(r.myID);
    for (int i = 0; i < 5; ++i) {
        theOut.WriteUShort(r.myShorts[i]);
        theOut.WriteULong(r.myLongs[i]);
    }
    theOut.WriteString(r.myTitle.View());
    theOut.WriteString(r.myAuthor.View());
    theOut.WritezOIDList(r.myChildren);
}

void ReadRecord(zDecompressor& theIn, Record& r)
{
    theIn.ReadzOID(r.myID);
    for (int i = 0; i < 5; ++i) {
        r.myShorts[i] = theIn.ReadUShort();
        r.myLongs[i] = theIn.ReadULong();
    }
    theIn.ReadString(r.myTitle);
    theIn.ReadString(r.myAuthor);
    // The target comes in with 20 ids, from MakeRecord or from the round before, so the count is
    // taken back to zero before the list is read again.
    r.myChildren.AddToCount(-int32_t(r.myChildren.GetCount()));
    theIn.ReadzOIDList(r.myChildren);
}

void BM_RecordOurs(benchmark::State& state)
{
    const Record source = MakeRecord();
    // Made once and overwritten in each round, while the linearizer and the decompressor are built
    // anew inside the timed loop.
    Record target = MakeRecord();
    for (auto _ : state) {
        zLinearizer out;
        WriteRecord(out, source);
        zDecompressor in(out);
        ReadRecord(in, target);
        benchmark::DoNotOptimize(target.myLongs[4]);
    }
}

// The same bytes by hand: a growable byte array, fields copied in and out with memcpy.
void BM_RecordMemcpy(benchmark::State& state)
{
    const Record source = MakeRecord();
    Record target = MakeRecord();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        // The 256 bytes outgrow these 32, so the vector's regrowth and copying are part of the
        // time measured.
        out.reserve(32);
        auto put = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        put(source.myID.GetBytes(), 8);
        for (int i = 0; i < 5; ++i) {
            put(&source.myShorts[i], 2);
            put(&source.myLongs[i], 4);
        }
        for (const cDynString* s : {&source.myTitle, &source.myAuthor}) {
            // A string goes out as a 16-bit length and then its characters without a terminator,
            // so the title takes 2 + 36 bytes.
            const uint16_t n = uint16_t(s->GetLength());
            put(&n, 2);
            put(s->GetText(), n);
        }
        const uint16_t flags = source.myChildren.GetFlags(), count = source.myChildren.GetCount();
        put(&flags, 2);
        put(&count, 2);
        put(source.myChildren.GetArray(), 8 * size_t(count));

        const uint8_t* at = out.data();
        // The id's 8 bytes are copied into two aligned 32-bit halves, since the read position need
        // not be aligned for a direct load.
        uint32_t halves[2];
        std::memcpy(halves, at, 8);
        target.myID = zOID::FromHalves(halves[0], halves[1]);
        at += 8;
        for (int i = 0; i < 5; ++i) {
            std::memcpy(&target.myShorts[i], at, 2);
            std::memcpy(&target.myLongs[i], at + 2, 4);
            at += 6;
        }
        for (cDynString* s : {&target.myTitle, &target.myAuthor}) {
            uint16_t n;
            std::memcpy(&n, at, 2);
            s->Assign(reinterpret_cast<const char*>(at + 2), n);
            at += 2 + n;
        }
        uint16_t readCount;
        // The count stands after the 2 bytes of flags, which are stepped over and not put into the
        // target; the ids start at offset 4.
        std::memcpy(&readCount, at + 2, 2);
        target.myChildren.AddToCount(-int32_t(target.myChildren.GetCount()));
        // The room has to be there before the memcpy, which writes straight into the array; the
        // count is raised afterwards because that copy bypasses the list's own bookkeeping.
        target.myChildren.Reserve(readCount);
        std::memcpy(target.myChildren.GetArray(), at + 4, 8 * size_t(readCount));
        target.myChildren.AddToCount(readCount);
        benchmark::DoNotOptimize(target.myLongs[4]);
    }
}

zSimplezOIDList MakeList()
{
    zSimplezOIDList list;
    list.Reserve(500);
    for (uint32_t i = 0; i < 500; ++i)
        list.Append(zOID(i + 1, uint16_t(4101)));
    return list;
}

void BM_ListOurs(benchmark::State& state)
{
    const zSimplezOIDList source = MakeList();
    // The 500 ids take 4,000 bytes, so 5,000 leaves room for what is written beside them. The
    // linearizer is kept across rounds and reset in each one.
    zLinearizer out(5000, zLinearizer::WireForm);
    zSimplezOIDList target;
    target.Reserve(500);
    for (auto _ : state) {
        out.Reset(5000, zLinearizer::WireForm);
        out.WritezOIDList(source);
        zDecompressor in(out);
        target.AddToCount(-int32_t(target.GetCount()));
        in.ReadzOIDList(target);
        benchmark::DoNotOptimize(target.GetArray());
        // Makes the compiler treat the ids written to the target as observed, so the stores cannot
        // be dropped.
        benchmark::ClobberMemory();
    }
}

void BM_ListMemcpy(benchmark::State& state)
{
    const zSimplezOIDList source = MakeList();
    std::vector<uint8_t> buffer(5000);
    zSimplezOIDList target;
    target.Reserve(500);
    for (auto _ : state) {
        // Only the ids' 500 * 8 bytes are moved, in and out; the target's count stays at zero, its
        // array having been reserved above.
        std::memcpy(buffer.data(), source.GetArray(), 4000);
        std::memcpy(target.GetArray(), buffer.data(), 4000);
        benchmark::DoNotOptimize(target.GetArray());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_RecordOurs);
BENCHMARK(BM_RecordMemcpy);
BENCHMARK(BM_ListOurs);
BENCHMARK(BM_ListMemcpy);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // TimeRatio is given the names under which the functions are registered, so renaming a
    // benchmark means changing them here too.
    const double record = reporter.TimeRatio("BM_RecordOurs", "BM_RecordMemcpy");
    const double list = reporter.TimeRatio("BM_ListOurs", "BM_ListMemcpy");
    std::printf("record round trip, ours / memcpy: %.2f (goal 4)\n", record);
    std::printf("500-id list, ours / memcpy: %.2f (goal 2)\n", list);
    // Repeats the list's ratio alone as the closing line; the goals are only printed, and the exit
    // code is 0 whatever the ratios are.
    std::printf("ratio: %.2f\n", list);
    return 0;
}
