#pragma once
// Where each key of one object being read stands among its members, so that a later duplicate
// is found without walking every key before it and an object of any number of keys is read in
// time proportional to its size.
//
// The keys come from outside: any answer a service (or whatever answers in its place) sends,
// and the configuration file. With a hash anyone can compute, such as std::hash, keys can be
// made that all land in one bucket, and every key then walks all of them: an answer within the
// HTTP client's cap froze the window for minutes. A seeded hash of the Murmur kind is no cure
// either, as its block step lets keys be paired so that they collide whatever the seed. So the keys
// are hashed the way QHash hashes them: with a hash made to be keyed (SipHash, or the AES-based one
// where the processor has it) under a secret that Qt draws at random in every process. Without AES,
// keys of up to 8 bytes get seeded Murmur; being one block, they cannot be paired that way.

#include "config_rules.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QSet>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {

using JsonMembers = Json::object_t;

// The member at a place; the object's own operator[] takes a key.
template <class M> auto& member_at(M& members, std::size_t place) {
    return *(members.begin() + static_cast<std::ptrdiff_t>(place));
}

// A key's hash under the seed QHash gives, which is secret and new in every process.
struct SeededKeyHash {
    std::size_t operator()(std::string_view key, std::size_t seed) const noexcept {
        return qHash(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), seed);
    }
};

// The places of one object's keys. Hash is called as hash(key, seed); tests give one that
// collides on purpose, as keys are always compared whole.
template <class Hash = SeededKeyHash> class MemberPlaces {
public:
    // The place of key among members, which it is appended to (with a null value) when it is
    // not there yet.
    std::size_t place_of(JsonMembers& members, std::string&& key) {
        if (_places.isEmpty()) {
            // A few members are compared from the start, which costs less than hashing.
            for (std::size_t place = 0; place < members.size(); ++place)
                if (member_at(members, place).first == key)
                    return place;
            members.emplace_back(std::move(key), nullptr);
            if (members.size() >= SMALL_OBJECT)
                for (std::size_t place = 0; place < members.size(); ++place)
                    _places.insert({&members, place});
            return members.size() - 1;
        }
        // Appended first, so the key is hashed once whether it is new or not; a duplicate is
        // taken off again.
        members.emplace_back(std::move(key), nullptr);
        const Place added{&members, members.size() - 1};
        const qsizetype before = _places.size();
        const auto it = _places.insert(added);
        if (_places.size() != before)
            return added.place;
        members.pop_back();
        return it->place;
    }

private:
    static constexpr std::size_t SMALL_OBJECT = 8;

    struct Place {
        const JsonMembers* members;
        std::size_t place;

        const std::string& key() const { return member_at(*members, place).first; }

        friend bool operator==(const Place& a, const Place& b) { return a.key() == b.key(); }
        friend std::size_t qHash(const Place& p, std::size_t seed) { return Hash{}(p.key(), seed); }
    };

    QSet<Place> _places; // empty while the object is small
};

} // namespace orvane
