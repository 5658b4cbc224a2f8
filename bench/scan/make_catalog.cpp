// make_catalog FILE N: writes a record file of N entries for the scan benchmark. The entries mix
// a few hundred composers, titles, orchestras and soloists so that the bytes look like a real
// catalogue (Greek names included); the composer given by --without never occurs.
//
// make_catalog --keys composer|identity FILE OUT: writes the trimmed composer or identity of every
// entry of FILE to OUT, one a line, for `sort` to sort as the reference of the sort program.
#include "storage/catalog_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using melodrion::CatalogRecord;
using melodrion::Field;
using melodrion::RecordLength;

namespace {

// The Greek letters are escapes of one byte each, not the UTF-8 of the notes beside them. A hex
// escape takes in every hex digit that follows it, so a plain digit or a letter from a to f right
// after one would change its value.
const char* const Composers[] = {"J.S. Bach", "Beethoven", "Brahms", "Mozart", "Haydn", "Handel", "Schubert",
                                 "Schumann", "Chopin", "Liszt", "Dvorak", "Tchaikovsky", "Mahler", "Bruckner",
                                 "Verdi", "Puccini", "Vivaldi", "Monteverdi", "Purcell", "Debussy", "Ravel",
                                 "Sibelius", "Bartok", "Stravinsky", "Prokofiev", "Shostakovich",
                                 "\xCC\xE9\xEA\xFC\xF2 \xC8\xE5\xEF\xE4\xFE\xF1\xE1\xEA\xE7\xF2", // Μίκης Θεοδωράκης
                                 "\xD3\xEA\xE1\xEB\xEA\xFE\xF4\xE1\xF2"};                         // Σκαλκώτας
const char* const Works[] = {"Symphony No. ", "Piano Concerto No. ", "String Quartet No. ", "Cantata BWV ",
                             "Mass in B minor", "Violin Sonata No. ", "Requiem", "Piano Trio No. ",
                             "Suite No. ", "Overture", "Serenade No. ", "\xD3\xF5\xEC\xF6\xF9\xED\xDF\xE1 "};
const char* const Orchestras[] = {"Berliner Philharmoniker / Karajan", "Wiener Philharmoniker / Boehm",
                                  "London Symphony Orchestra / Davis", "Concertgebouw / Haitink",
                                  "English Baroque Soloists / Gardiner", "Chicago Symphony / Solti",
                                  "\xCA\xF1\xE1\xF4\xE9\xEA\xDE \xCF\xF1\xF7\xDE\xF3\xF4\xF1\xE1"};
// The empty text leaves a share of the entries without soloists, and the text with a line break
// gives values of two lines.
const char* const Soloists[] = {"", "Anne-Sophie Mutter, violin", "Alfred Brendel, piano",
                                "Jessye Norman, soprano\r\nMonteverdi Choir", "Mstislav Rostropovich, cello",
                                "Maria Callas", "Martha Argerich, piano"};
const char* const Labels[] = {"DG", "EMI", "Decca", "Philips", "Sony", "Naxos", "Hyperion", "Erato"};
const char* const Media[] = {"CD ", "LP ", "DVD ", "MC ", "MD "};

// The pool's size comes from its type, so a list can grow without a count to update, and an index
// past the end wraps around.
template <class T, std::size_t N> const char* pick(T (&pool)[N], std::size_t i) { return pool[i % N]; }

} // namespace

int writeKeys(const char* by, const char* from, const char* to)
{
    const Field field = std::string(by) == "identity" ? Field::Identity : Field::Composer;
    const auto layout = melodrion::kFieldLayout[static_cast<std::size_t>(field)];
    std::FILE* in = std::fopen(from, "rb");
    std::FILE* out = std::fopen(to, "wb");
    if (!in || !out) {
        std::fprintf(stderr, "make_catalog: cannot read %s or write %s\n", from, to);
        return 1;
    }
    std::vector<char> entry(RecordLength);
    // A tail shorter than one whole record counts as no item, so it ends the loop and gives no
    // key.
    while (std::fread(entry.data(), RecordLength, 1, in) == 1) {
        const std::string key(melodrion::trimBlanks({entry.data() + layout.offset, layout.width}));
        std::fwrite(key.data(), 1, key.size(), out);
        std::fputc('\n', out);
    }
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--keys")
        return writeKeys(argv[2], argv[3], argv[4]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_catalog FILE ENTRIES | make_catalog --keys composer|identity FILE OUT\n");
        return 2;
    }
    const long n = std::atol(argv[2]);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || n < 0) {
        std::fprintf(stderr, "make_catalog: cannot write %s\n", argv[1]);
        return 1;
    }
    // The entries go out in blocks: 10000 of them take writes of 4096, 4096 and 1808.
    constexpr std::size_t Batch = 4096;
    std::vector<char> buf(Batch * RecordLength);
    CatalogRecord r;
    // The inner loop advances done, so this one has no step of its own.
    for (long done = 0; done < n;) {
        std::size_t k = 0;
        for (; k < Batch && done < n; ++k, ++done) {
            // The values depend on the entry's number alone, so a given entry gets the same ones
            // on each run. The divisors differ so that the fields change at different paces.
            std::size_t i = static_cast<std::size_t>(done);
            // Entry 100 takes Media[4] and Labels[1] and becomes "MD EMI 100100".
            r.store(Field::Identity, std::string(pick(Media, i / 7)) + pick(Labels, i / 3) + " " + std::to_string(100000 + i));
            // i * 7 alone would reach only 4 of the 28 names, since 7 divides 28; i / 13 moves the
            // choice on by one every 13 entries and so brings in the others. Entry 100 gives 707,
            // which wraps to place 7, Schumann.
            r.store(Field::Composer, pick(Composers, i * 7 + i / 13));
            // A work stays for five entries while its number runs from 1 to 9: entry 100 is "Suite
            // No. 2".
            r.store(Field::Title, std::string(pick(Works, i / 5)) + std::to_string(1 + i % 9));
            r.store(Field::Orchestra, pick(Orchestras, i / 2 + i / 11));
            r.store(Field::Soloists, pick(Soloists, i / 3 + i / 17));
            r.store(Field::Cover, std::string(pick(Labels, i)) + " " + std::to_string(400000 + i * 3) + " recorded live");
            std::copy_n(r.bytes(), RecordLength, buf.data() + k * RecordLength);
        }
        // The last block can be shorter than Batch, so k tells both how much to write and what
        // counts as success.
        if (std::fwrite(buf.data(), RecordLength, k, out) != k) {
            std::fprintf(stderr, "make_catalog: write failed\n");
            return 1;
        }
    }
    // Bytes still buffered are written by the close, so a full disk may show only here.
    return std::fclose(out) == 0 ? 0 : 1;
}
