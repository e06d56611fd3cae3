#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// A table of 256 bytes applied to rows of bytes, as cv::LUT applies it.
// The brightness tables of the EDF engine scale the values (entry i is
// i * a / b, limited to 255); where a multiplication by a 16-bit fraction,
// or else by a single-precision factor, gives every entry of the table
// (each is checked), the rows are mapped by that, 16 bytes a step, else
// two bytes a lookup in a table of pairs. Either way each byte takes its
// table entry.
class CEdfByteMap
{
public:
    explicit CEdfByteMap(const uchar* table);

    // Whether the table maps every value to itself.
    bool identity() const { return m_way == Way::eIdentity; }
    const uchar* table() const { return m_table; }
    // Maps n bytes from src into dst (which may be src).
    void map(const uchar* src, uchar* dst, int n) const;

private:
    enum class Way
    {
        eIdentity,
        eFraction, // i * m_fraction / 65536, taken down to an integer
        eFactor,   // i * m_factor in single precision, taken down
        ePairs
    };
    bool findFraction();
    bool findFactor();

    uchar m_table[256];
    Way m_way = Way::eIdentity;
    int m_fraction = 0; // below 2 * 65536
    float m_factor = 0;
    std::vector<uint16_t> m_pairs;
};
