#pragma once
// CAeroCf: an aerodynamic coefficient of one argument (an angle of attack, a
// deflection, a rate, a Mach number) with a cruise side (clean wing) and a
// landing side (high-lift devices out), each a constant slope, a lookup table
// or a polynomial, blended by a factor from 0 (cruise) to 1 (landing).
//
// Stream items, read from and written into vehicle definition streams
// ('sveh') only: 'cof1'/'cof2' constants, 'tbl1'/'tbl2' tables, 'ply1'/'ply2'
// polynomials; any landing item makes the coefficient two-sided.
#include <cstdint>

#include "foundation/streams/streamable_object.h"

class CPolynomial;
class CTable;

class CAeroCf : public CStreamableObject {
public:
    // What Evaluate uses.
    enum Mode : int32_t {
        kBlend = 0,
        kCruiseConstant = 1,
        kLandingConstant = 2,
        kCruiseTable = 3,
        kLandingTable = 4,
        kCruisePolynomial = 5,
        kLandingPolynomial = 6,
    };

    CAeroCf();
    // A deep copy: tables and polynomials are cloned.
    CAeroCf(const CAeroCf& other);
    CAeroCf& operator=(const CAeroCf& other);
    ~CAeroCf() override;

    // Prepares the coefficient as soon as it has been read.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // One item per side; the landing side only when the coefficient is
    // two-sided, so that a one-sided coefficient reads back one-sided.
    void WriteTags(CStream& stream) override;

    // The coefficient at *x, times scale.
    virtual double Evaluate(const double* x, double scale);
    // Stores the factor and chooses the representation Evaluate uses.
    virtual void SetBlend(double factor);
    // 1 when the factor is the stored blend.
    virtual int IsBlend(double factor);
    virtual CAeroCf* Clone();
    // Prepares both tables, then blends fully to cruise.
    virtual void Prepare();

    // Settings for building a coefficient in code; each replaces the side's
    // item of that kind (a table or polynomial is taken over), a landing
    // item makes the coefficient two-sided, as reading it does, and the mode
    // follows at the stored blend.
    void SetCruiseConstant(double value) { cruiseConstant = value; }
    void SetLandingConstant(double value);
    void SetCruiseTable(CTable* table);
    void SetLandingTable(CTable* table);
    void SetCruisePolynomial(CPolynomial* polynomial);
    void SetLandingPolynomial(CPolynomial* polynomial);

    double GetCruiseConstant() const { return cruiseConstant; }
    double GetLandingConstant() const { return landingConstant; }
    const CTable* GetCruiseTable() const { return cruiseTable; }
    const CTable* GetLandingTable() const { return landingTable; }
    const CPolynomial* GetCruisePolynomial() const { return cruisePolynomial; }
    const CPolynomial* GetLandingPolynomial() const { return landingPolynomial; }
    int GetTwoSided() const { return twoSided; }
    double GetBlend() const { return blend; }
    int GetMode() const { return mode; }

private:
    void CopyFrom(const CAeroCf& other);
    void Release();
    // The value of one side without scale: table, else polynomial, else slope.
    static double SideValue(CTable* table, CPolynomial* polynomial, double constant, double x);

    double cruiseConstant = 0.0;
    double landingConstant = 0.0;
    CTable* cruiseTable = nullptr;           // owned
    CTable* landingTable = nullptr;          // owned
    CPolynomial* cruisePolynomial = nullptr; // owned
    CPolynomial* landingPolynomial = nullptr;// owned
    int32_t twoSided = 0;
    double blend = 0.0;
    int32_t mode = kCruiseConstant;
};
