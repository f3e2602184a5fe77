// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/checksum/checksum_algorithm.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>

#include "core/checksum/crc32c.h"

namespace {

// Turns a ChecksumAlgorithm into its labels, its result length and an object that computes it. The
// labels and length come from one table indexed by the enum value, while makeHasher picks the
// hasher in a switch of its own, so a new algorithm needs an entry in both. A hasher takes bytes
// through add and gives its value, most significant byte first for the CRCs, Adler-32 and sums,
// through result. Those also let blocks be computed apart with partOf and folded in with addPart;
// the digests run through an OpenSSL context that takes the bytes in sequence.
struct Description {
    const char *name;
    const char *key;
    const char *tag;
    int length;
};

// In the order of ChecksumAlgorithm.
const Description Descriptions[] = {
    {"CRC-32", "crc32", "CRC32", 4},
    {"CRC-32C", "crc32c", "CRC32C", 4},
    {"Adler-32", "adler32", "ADLER32", 4},
    {"MD5", "md5", "MD5", 16},
    {"SHA-1", "sha1", "SHA1", 20},
    {"SHA-224", "sha224", "SHA224", 28},
    {"SHA-256", "sha256", "SHA256", 32},
    {"SHA-384", "sha384", "SHA384", 48},
    {"SHA-512", "sha512", "SHA512", 64},
    {"SHA3-256", "sha3-256", "SHA3-256", 32},
    {"SHA3-512", "sha3-512", "SHA3-512", 64},
    {"BLAKE2b-512", "blake2b-512", "BLAKE2b", 64},
    {"BLAKE2s-256", "blake2s-256", "BLAKE2s-256", 32},
    {"Sum-8", "sum8", "SUM8", 1},
    {"Sum-16", "sum16", "SUM16", 2},
    {"Sum-32", "sum32", "SUM32", 4},
};
// Only the number of rows is checked here: two rows swapped would still compile and give each
// algorithm the other's labels and length.
static_assert(std::size(Descriptions) == size_t(ChecksumAlgorithm::Count), "every algorithm is described");

// The value is used as an index unchecked, so it must be a real algorithm; Count would read past
// the table's end.
const Description &describe(ChecksumAlgorithm algorithm)
{
    return Descriptions[size_t(algorithm)];
}

// Fills from the last byte backwards, taking the low eight bits each time: 0x1234 in 4 bytes gives
// 00 00 12 34. Bits that do not fit in length bytes are dropped.
QByteArray bigEndian(quint64 value, int length)
{
    QByteArray bytes(length, '\0');
    for (int i = length - 1; i >= 0; --i) {
        bytes[i] = char(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

// zlib's functions take their lengths as size_t (crc32_z, adler32_z).
class ZlibCrc32 final : public ChecksumHasher
{
public:
    void add(const uchar *bytes, qsizetype count) override { m_value = crc32_z(m_value, bytes, size_t(count)); }
    QByteArray result() override { return bigEndian(m_value, 4); }
    bool computesInParts() const override { return true; }
    // Starts from a fresh CRC and leaves m_value alone, so a block's part does not depend on what
    // came before it.
    quint64 partOf(const uchar *bytes, qsizetype count) const override { return crc32_z(0, bytes, size_t(count)); }
    // The combination depends on position: parts must be added in the order of their blocks, each
    // with the byte count of its own block.
    void addPart(quint64 part, qsizetype count) override { m_value = crc32_combine(m_value, uLong(part), z_off_t(count)); }

private:
    uLong m_value = crc32_z(0, nullptr, 0);
};

class ZlibAdler32 final : public ChecksumHasher
{
public:
    void add(const uchar *bytes, qsizetype count) override { m_value = adler32_z(m_value, bytes, size_t(count)); }
    QByteArray result() override { return bigEndian(m_value, 4); }
    bool computesInParts() const override { return true; }
    // An Adler-32 starts at 1, not 0; adler32_combine expects each part to have begun there.
    quint64 partOf(const uchar *bytes, qsizetype count) const override { return adler32_z(1, bytes, size_t(count)); }
    void addPart(quint64 part, qsizetype count) override { m_value = adler32_combine(m_value, uLong(part), z_off_t(count)); }

private:
    // With a null buffer zlib returns the start value, which is also the result when no bytes are
    // added.
    uLong m_value = adler32_z(0, nullptr, 0);
};

class Crc32cHasher final : public ChecksumHasher
{
public:
    void add(const uchar *bytes, qsizetype count) override { m_value = Crc32c::update(m_value, bytes, count); }
    QByteArray result() override { return bigEndian(m_value, 4); }
    bool computesInParts() const override { return true; }
    quint64 partOf(const uchar *bytes, qsizetype count) const override { return Crc32c::update(0, bytes, count); }
    void addPart(quint64 part, qsizetype count) override { m_value = Crc32c::combine(m_value, quint32(part), count); }

private:
    quint32 m_value = 0;
};

// The sum of the bytes, kept in length bytes (a carry out of them is dropped).
class ByteSum final : public ChecksumHasher
{
public:
    explicit ByteSum(int length) : m_length(length) {}
    void add(const uchar *bytes, qsizetype count) override { m_sum += partOf(bytes, count); }
    bool computesInParts() const override { return true; }
    quint64 partOf(const uchar *bytes, qsizetype count) const override
    {
        quint64 sum = 0;
        // 32-bit lanes the compiler can widen into vectors; a run of 2^24 bytes cannot
        // carry out of them.
        constexpr qsizetype Run = qsizetype(1) << 24;
        while (count > 0) {
            const qsizetype n = std::min(count, Run);
            quint32 part = 0;
            // Even if every byte is 255, a full run adds up to 16777216 * 255 = 4278190080, just
            // below 2^32.
            for (qsizetype i = 0; i < n; ++i)
                part += bytes[i];
            sum += part;
            bytes += n;
            count -= n;
        }
        return sum;
    }
    // Addition does not depend on order or block length, so the count goes unused and parts may
    // arrive in any order.
    void addPart(quint64 part, qsizetype) override { m_sum += part; }
    QByteArray result() override
    {
        // For 2 bytes the mask is 0xFFFF, so a sum of 0x12345 gives 23 45. A length of 8 is
        // handled apart because shifting a 64-bit value by 64 is undefined.
        const quint64 mask = m_length == 8 ? ~quint64(0) : (quint64(1) << (8 * m_length)) - 1;
        return bigEndian(m_sum & mask, m_length);
    }

private:
    int m_length;
    quint64 m_sum = 0;
};

class EvpHasher final : public ChecksumHasher
{
public:
    // Takes ownership of both pointers, which the destructor frees; copying is deleted because two
    // owners would free them twice.
    EvpHasher(EVP_MD *md, EVP_MD_CTX *context) : m_md(md), m_context(context) {}
    ~EvpHasher() override
    {
        EVP_MD_CTX_free(m_context);
        EVP_MD_free(m_md);
    }
    EvpHasher(const EvpHasher &) = delete;
    EvpHasher &operator=(const EvpHasher &) = delete;

    void add(const uchar *bytes, qsizetype count) override { EVP_DigestUpdate(m_context, bytes, size_t(count)); }
    // Finalising ends the context's run, so this is called once, after the last add, unlike the
    // other hashers' results, which can be read repeatedly. A failure gives an empty array.
    QByteArray result() override
    {
        QByteArray digest(EVP_MAX_MD_SIZE, '\0');
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(digest.data()), &length) != 1)
            return {};
        // The buffer has room for OpenSSL's largest digest and is cut to the size reported, for
        // example 32 bytes for SHA-256.
        digest.truncate(int(length));
        return digest;
    }

    // Fetched once per run, so that no update looks the algorithm up again.
    static std::unique_ptr<ChecksumHasher> make(const char *name)
    {
        // Gives null when no loaded provider offers the algorithm; the caller of makeHasher then
        // gets null as well.
        EVP_MD *md = EVP_MD_fetch(nullptr, name, nullptr);
        if (!md)
            return nullptr;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        if (!context || EVP_DigestInit_ex(context, md, nullptr) != 1) {
            // The context may be null here, which EVP_MD_CTX_free accepts.
            EVP_MD_CTX_free(context);
            EVP_MD_free(md);
            return nullptr;
        }
        return std::make_unique<EvpHasher>(md, context);
    }

private:
    EVP_MD *m_md;
    EVP_MD_CTX *m_context;
};

} // namespace

namespace Checksums {

QList<ChecksumAlgorithm> all()
{
    QList<ChecksumAlgorithm> list;
    // Relies on the enumerators running from 0 without gaps, with Count last.
    for (int i = 0; i < int(ChecksumAlgorithm::Count); ++i)
        list << ChecksumAlgorithm(i);
    return list;
}

QString displayName(ChecksumAlgorithm algorithm)
{
    return QString::fromLatin1(describe(algorithm).name);
}

QString key(ChecksumAlgorithm algorithm)
{
    return QString::fromLatin1(describe(algorithm).key);
}

QString fileTag(ChecksumAlgorithm algorithm)
{
    return QString::fromLatin1(describe(algorithm).tag);
}

int resultLength(ChecksumAlgorithm algorithm)
{
    return describe(algorithm).length;
}

// The caller must check for null: a digest that OpenSSL cannot fetch or start gives none, nor does
// Count.
std::unique_ptr<ChecksumHasher> makeHasher(ChecksumAlgorithm algorithm)
{
    switch (algorithm) {
    case ChecksumAlgorithm::Crc32: return std::make_unique<ZlibCrc32>();
    case ChecksumAlgorithm::Crc32c: return std::make_unique<Crc32cHasher>();
    case ChecksumAlgorithm::Adler32: return std::make_unique<ZlibAdler32>();
    case ChecksumAlgorithm::Md5: return EvpHasher::make("MD5");
    case ChecksumAlgorithm::Sha1: return EvpHasher::make("SHA1");
    case ChecksumAlgorithm::Sha224: return EvpHasher::make("SHA224");
    case ChecksumAlgorithm::Sha256: return EvpHasher::make("SHA256");
    case ChecksumAlgorithm::Sha384: return EvpHasher::make("SHA384");
    case ChecksumAlgorithm::Sha512: return EvpHasher::make("SHA512");
    case ChecksumAlgorithm::Sha3_256: return EvpHasher::make("SHA3-256");
    case ChecksumAlgorithm::Sha3_512: return EvpHasher::make("SHA3-512");
    case ChecksumAlgorithm::Blake2b512: return EvpHasher::make("BLAKE2B-512");
    case ChecksumAlgorithm::Blake2s256: return EvpHasher::make("BLAKE2S-256");
    case ChecksumAlgorithm::Sum8: return std::make_unique<ByteSum>(1);
    // The widths given to the sums must agree with the lengths in the table, which resultLength
    // reports.
    case ChecksumAlgorithm::Sum16: return std::make_unique<ByteSum>(2);
    case ChecksumAlgorithm::Sum32: return std::make_unique<ByteSum>(4);
    case ChecksumAlgorithm::Count: break;
    }
    return nullptr;
}

} // namespace Checksums
