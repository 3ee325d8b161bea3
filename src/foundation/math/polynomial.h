#pragma once
// CPolynomial: a polynomial of at most ten coefficients, constant term first,
// that reads and writes itself as a tagged stream under 'coef' with its
// coefficients as one line of blank-separated numbers. Aircraft data files
// give curves with it, alone or as points of a lookup table (lookup_table.h).
#include <cstdint>

#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CPolynomial : public CStreamableObject {
public:
    static constexpr int kMaxCoefficients = 10;

    // Order 0, empty text, every coefficient 0.
    CPolynomial();
    // Keeps the text and parses it (ParseCoefficients).
    explicit CPolynomial(const VRKStr& coefficientText);
    // Takes the order, the text and the coefficients in use.
    CPolynomial(const CPolynomial& other);
    CPolynomial& operator=(const CPolynomial& other);
    ~CPolynomial() override;

    // A copy on the heap.
    CPolynomial* Clone() const;

    int ReadTag(STag tag, CStream& stream) override;
    // The coefficients, formatted anew, under 'coef'.
    void WriteTags(CStream& stream) override;

    // c0 + c1 x + ... + c[order] x^order; c0 alone when the order is 0 or less.
    virtual double Evaluate(double x) const;
    // Rebuilds the text from c0 to c[order]: each coefficient rounded to
    // single precision and written with the nine significant digits that
    // bring that value back when read, followed by a blank.
    virtual void FormatCoefficients();
    // Reads the text's blank-separated words into c0, c1, ...; the order
    // becomes the number of words - 1 (-1 for an empty text). An eleventh word
    // raises "Exceeded Max Order" with the ten before it kept (order 9).
    virtual void ParseCoefficients();
    // The next separator-delimited word from at as a number (0 when the word
    // is none), at moved past it; false, value untouched, when only
    // separators are left.
    static bool ReadNumber(const char*& at, double& value);
    // Copies count values from c0 up and sets the order to count - 1; more
    // than ten raise "Specification exceeds Max Order" and copy nothing. The
    // text is left alone.
    virtual void SetCoefficients(const double* values, int count);

    int32_t GetOrder() const { return order; }
    const VRKStr& GetText() const { return text; }
    void SetText(const VRKStr& value) { text = value; }
    double GetCoefficient(int index) const { return coefficients[index]; }

private:
    void CopyFrom(const CPolynomial& other);

    int32_t order = 0;
    VRKStr text;
    double coefficients[kMaxCoefficients] = {};
};
