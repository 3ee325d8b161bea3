/*
 * Holds a curve twice, as text and as an array of numbers with an order, and converts between the
 * two. Reading a 'coef' tag or constructing from text stores the text and parses it; writing
 * formats the numbers into new text first. Evaluation uses the numbers alone. SetCoefficients and
 * SetText change one form and leave the other stale until FormatCoefficients or ParseCoefficients
 * runs.
 */
#include "foundation/math/polynomial.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"

namespace {

constexpr const char* kPolynomialSourceFile = "core/polynom";

} // namespace

CPolynomial::CPolynomial() = default;

CPolynomial::CPolynomial(const VRKStr& coefficientText) : text(coefficientText)
{
    ParseCoefficients();
}

CPolynomial::CPolynomial(const CPolynomial& other) : CStreamableObject(other)
{
    CopyFrom(other);
}

CPolynomial& CPolynomial::operator=(const CPolynomial& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

CPolynomial::~CPolynomial() = default;

void CPolynomial::CopyFrom(const CPolynomial& other)
{
    order = other.order;
    text = other.text;
    // Slots above the order keep their earlier values on assignment; Evaluate and
    // FormatCoefficients stop at the order and do not read them.
    for (int i = 0; i <= order && i < kMaxCoefficients; ++i) coefficients[i] = other.coefficients[i];
}

CPolynomial* CPolynomial::Clone() const
{
    return new CPolynomial(*this);
}

int CPolynomial::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'coef') {
        stream.ReadString(text);
        ParseCoefficients();
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CPolynomial::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Formatting must come before the write, since SetCoefficients does not touch the text. Text
    // given to SetText but never parsed is replaced here.
    FormatCoefficients();
    stream.WriteTag('coef', "-- Polynomial Coefficients --");
    stream.WriteString(text);
}

double CPolynomial::Evaluate(double x) const
{
    double sum = coefficients[0];
    double power = 1.0;
    for (int i = 1; i <= order && i < kMaxCoefficients; ++i) {
        // The power grows by one factor of x a step: 2, 3, 0.5 at x = 2 give 2 + 3*2 + 0.5*4 = 10.
        power *= x;
        sum += coefficients[i] * power;
    }
    return sum;
}

void CPolynomial::FormatCoefficients()
{
    // Six fixed decimals would write small higher-order coefficients as 0;
    // nine significant digits give back the single-precision value exactly.
    VRKStr formatted;
    for (int i = 0; i <= order && i < kMaxCoefficients; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%.9g ", static_cast<double>(static_cast<float>(coefficients[i])));
        formatted.append(number);
    }
    text = formatted;
}

void CPolynomial::ParseCoefficients()
{
    const char* at = text.getText();
    int count = 0;
    double value = 0;
    while (ReadNumber(at, value)) {
        if (count == kMaxCoefficients) {
            // Set before raising, so that the ten numbers already stored count although the
            // assignment after the loop is not reached.
            order = kMaxCoefficients - 1;
            raiseException("Exceeded Max Order", gMsgUnexpectedError, kPolynomialSourceFile, __LINE__);
        }
        coefficients[count++] = value;
    }
    order = count - 1;
}

bool CPolynomial::ReadNumber(const char*& at, double& value)
{
    while (VRKStr::isSeparator(*at)) ++at;
    if (*at == '\0') return false;
    const char* word = at;
    while (*at != '\0' && !VRKStr::isSeparator(*at)) ++at;
    // A word that is no number counts as 0, as the decimal conversion gives.
    value = std::strtod(std::string(word, at).c_str(), nullptr);
    return true;
}

void CPolynomial::SetCoefficients(const double* values, int count)
{
    // Tested before the first store, so a refused call leaves the old polynomial whole. A count of
    // 0 gives order -1.
    if (count > kMaxCoefficients)
        raiseException("Specification exceeds Max Order", gMsgUnexpectedError, kPolynomialSourceFile, __LINE__);
    for (int i = 0; i < count; ++i) coefficients[i] = values[i];
    order = count - 1;
}
