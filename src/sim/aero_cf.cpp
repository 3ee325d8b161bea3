/*
 * Evaluates a coefficient from whichever representation was chosen beforehand. ReadTag fills the
 * two sides, EndRead calls Prepare, and SetBlend stores in mode what Evaluate will use, so that
 * each evaluation needs just one switch. Evaluate follows the pointer that mode implies without
 * testing it, so code that replaces a table or polynomial must call SetBlend again, as the setters
 * here do.
 */
#include "sim/aero_cf.h"

#include <memory>
#include <new>

#include "foundation/containers/lookup_table.h"
#include "foundation/math/polynomial.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"

namespace {

constexpr const char* kSourceFile = "core/AEROCF";

// The nothrow form returns null on failure, so that running out of memory is reported through
// raiseException and not as std::bad_alloc.
template <class T> T* newOrRaise(const char* what)
{
    T* object = new (std::nothrow) T;
    if (object == nullptr) raiseException(what, gMsgOutOfMemory, kSourceFile, __LINE__);
    return object;
}

template <class T> T* cloneOf(const T* object)
{
    return object != nullptr ? object->Clone() : nullptr;
}

// Replaces an owned item by a new one read from the stream as a nested object.
template <class T> void readNested(T*& slot, CStream& stream, const char* what)
{
    // The new item is held by the unique_ptr until it has been read in full: if reading throws, it
    // is freed and the slot keeps its old item. A repeated tag replaces the earlier item.
    std::unique_ptr<T> item(newOrRaise<T>(what));
    item->ReadObject(stream, true);
    delete slot;
    slot = item.release();
}

} // namespace

CAeroCf::CAeroCf() = default;

CAeroCf::CAeroCf(const CAeroCf& other) : CStreamableObject(other)
{
    CopyFrom(other);
}

CAeroCf& CAeroCf::operator=(const CAeroCf& other)
{
    // Assigning an object to itself would otherwise release the very items about to be cloned.
    if (&other != this) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

CAeroCf::~CAeroCf()
{
    Release();
}

void CAeroCf::Release()
{
    delete cruiseTable;
    delete landingTable;
    delete cruisePolynomial;
    delete landingPolynomial;
    // The pointers are cleared so that a second Release does no harm and CopyFrom finds empty
    // slots.
    cruiseTable = landingTable = nullptr;
    cruisePolynomial = landingPolynomial = nullptr;
}

// Overwrites the pointers without deleting them, so it may run only on a new object or after
// Release.
void CAeroCf::CopyFrom(const CAeroCf& other)
{
    cruiseConstant = other.cruiseConstant;
    landingConstant = other.landingConstant;
    cruiseTable = cloneOf(other.cruiseTable);
    landingTable = cloneOf(other.landingTable);
    cruisePolynomial = cloneOf(other.cruisePolynomial);
    landingPolynomial = cloneOf(other.landingPolynomial);
    twoSided = other.twoSided;
    blend = other.blend;
    mode = other.mode;
}

int CAeroCf::EndRead()
{
    Prepare();
    return CStreamableObject::EndRead();
}

int CAeroCf::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'cof1':
        stream.ReadDouble(cruiseConstant);
        return kTagHandled;
    case 'cof2':
        stream.ReadDouble(landingConstant);
        twoSided = 1;
        return kTagHandled;
    case 'tbl1':
        readNested(cruiseTable, stream, "No memory for new table");
        return kTagHandled;
    case 'tbl2':
        readNested(landingTable, stream, "No memory for new table");
        twoSided = 1;
        return kTagHandled;
    case 'ply1':
        readNested(cruisePolynomial, stream, "No memory for new polynomial");
        return kTagHandled;
    case 'ply2':
        readNested(landingPolynomial, stream, "No memory for new polynomial");
        twoSided = 1;
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAeroCf::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // In any other kind of stream only the base class's tags are written.
    if (stream.GetStreamTag() != 'sveh') return;
    // A table hides a polynomial, and either hides the constant, in the same order as SideValue.
    // Only the one in effect is written, so hidden ones are lost on reading back.
    if (cruiseTable != nullptr) {
        stream.WriteTag('tbl1', "-- Cruise Coefficient Table --");
        cruiseTable->WriteObject(stream);
    } else if (cruisePolynomial != nullptr) {
        stream.WriteTag('ply1', "-- Cruise Coefficient Polynomial --");
        cruisePolynomial->WriteObject(stream);
    } else {
        stream.WriteTag('cof1', "-- Cruise Coefficient --");
        stream.WriteDouble(cruiseConstant);
    }
    // A landing item read back makes the coefficient two-sided: a one-sided
    // one writes none, or it would blend toward a zero landing slope.
    if (!twoSided) return;
    if (landingTable != nullptr) {
        stream.WriteTag('tbl2', "-- Landing Coefficient Table --");
        landingTable->WriteObject(stream);
    } else if (landingPolynomial != nullptr) {
        stream.WriteTag('ply2', "-- Landing Coefficient Polynomial --");
        landingPolynomial->WriteObject(stream);
    } else {
        stream.WriteTag('cof2', "-- Landing Coefficient --");
        stream.WriteDouble(landingConstant);
    }
}

double CAeroCf::SideValue(CTable* table, CPolynomial* polynomial, double constant, double x)
{
    if (table != nullptr) return table->Lookup(x);
    if (polynomial != nullptr) return polynomial->Evaluate(x);
    return constant * x;
}

double CAeroCf::Evaluate(const double* x, double scale)
{
    const double at = *x;
    switch (mode) {
    case kCruiseConstant: return cruiseConstant * at * scale;
    case kLandingConstant: return landingConstant * at * scale;
    case kCruiseTable: return cruiseTable->Lookup(at) * scale;
    case kLandingTable: return landingTable->Lookup(at) * scale;
    case kCruisePolynomial: return cruisePolynomial->Evaluate(at) * scale;
    case kLandingPolynomial: return landingPolynomial->Evaluate(at) * scale;
    default: {
        // Each side is evaluated separately and then mixed linearly. With slopes 0.1 and 0.2, x 4,
        // scale 1 and blend 0.25, b is 0.4 and c is 0.8, giving 0.4 + 0.4 * 0.25 = 0.5.
        const double b = scale * SideValue(cruiseTable, cruisePolynomial, cruiseConstant, at);
        const double c = scale * SideValue(landingTable, landingPolynomial, landingConstant, at);
        return b + (c - b) * blend;
    }
    }
}

void CAeroCf::SetBlend(double factor)
{
    blend = factor;
    // A one-sided coefficient stays on its cruise side whatever the factor, but the factor is
    // stored and takes effect once a landing item is set. The factor is not limited: 1.5 selects
    // kBlend and extrapolates past the landing side.
    if (twoSided && factor != 0.0) {
        if (factor != 1.0)
            mode = kBlend;
        else if (landingTable != nullptr)
            mode = kLandingTable;
        else if (landingPolynomial != nullptr)
            mode = kLandingPolynomial;
        else
            mode = kLandingConstant;
        return;
    }
    if (cruiseTable != nullptr)
        mode = kCruiseTable;
    else if (cruisePolynomial != nullptr)
        mode = kCruisePolynomial;
    else
        mode = kCruiseConstant;
}

int CAeroCf::IsBlend(double factor)
{
    // The comparison is exact, so a factor computed as 0.1 + 0.2 does not match a stored 0.3.
    return factor == blend ? 1 : 0;
}

CAeroCf* CAeroCf::Clone()
{
    CAeroCf* copy = new (std::nothrow) CAeroCf(*this);
    if (copy == nullptr) raiseException("No memory to clone coefficient", gMsgOutOfMemory, kSourceFile, __LINE__);
    return copy;
}

void CAeroCf::Prepare()
{
    if (cruiseTable != nullptr) cruiseTable->Prepare();
    if (landingTable != nullptr) landingTable->Prepare();
    // ReadTag leaves mode alone, so this call is what makes mode fit the items just read. It also
    // discards any earlier blend.
    SetBlend(0.0);
}

void CAeroCf::SetLandingConstant(double value)
{
    landingConstant = value;
    // Must be set before SetBlend, which would otherwise choose the cruise side.
    twoSided = 1;
    SetBlend(blend);
}

void CAeroCf::SetCruiseTable(CTable* table)
{
    delete cruiseTable;
    cruiseTable = table;
    // Chooses the mode again so that Evaluate does not follow the deleted table. After a null
    // table it falls back to the polynomial, or else the constant.
    SetBlend(blend);
}

void CAeroCf::SetLandingTable(CTable* table)
{
    delete landingTable;
    landingTable = table;
    twoSided = 1;
    SetBlend(blend);
}

void CAeroCf::SetCruisePolynomial(CPolynomial* polynomial)
{
    // While a cruise table exists the polynomial is kept but not used, since SetBlend looks at the
    // table first.
    delete cruisePolynomial;
    cruisePolynomial = polynomial;
    SetBlend(blend);
}

void CAeroCf::SetLandingPolynomial(CPolynomial* polynomial)
{
    delete landingPolynomial;
    landingPolynomial = polynomial;
    twoSided = 1;
    SetBlend(blend);
}
