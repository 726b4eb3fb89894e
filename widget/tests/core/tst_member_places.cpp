// The places of an object's keys while it is read: every key new to the object is appended in
// order, a duplicate is given its first place, and keys whose hashes are the same are still told
// apart, as they are compared whole. Each row runs with a hash that gives every key one value,
// as keys built to collide would, and with the seeded hash the reader uses.
#include "member_places.h"

#include <QtTest>

#include <string>
#include <utility>
#include <vector>

using orvane::Json;
using orvane::JsonMembers;
using orvane::MemberPlaces;

Q_DECLARE_METATYPE(std::vector<std::string>)

class TestMemberPlaces : public QObject {
    Q_OBJECT
private slots:
    void keys_keep_their_first_place_and_last_value_data();
    void keys_keep_their_first_place_and_last_value();
};

namespace {

struct OneHashForAll {
    std::size_t operator()(std::string_view, std::size_t) const noexcept { return 42; }
};

// The members the keys give, value i for the i-th key, each placed as the reader places it.
template <class Hash> JsonMembers read_members(const std::vector<std::string>& keys) {
    JsonMembers members;
    MemberPlaces<Hash> places;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string key = keys[i];
        orvane::member_at(members, places.place_of(members, std::move(key))).second = i;
    }
    return members;
}

// The same, one key after another compared with every earlier one.
JsonMembers expected_members(const std::vector<std::string>& keys) {
    JsonMembers members;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto it = members.begin();
        while (it != members.end() && it->first != keys[i])
            ++it;
        if (it == members.end())
            members.emplace_back(keys[i], i);
        else
            it->second = i;
    }
    return members;
}

std::vector<std::string> numbered(const std::string& stem, int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(stem + std::to_string(i));
    return keys;
}

} // namespace

void TestMemberPlaces::keys_keep_their_first_place_and_last_value_data() {
    QTest::addColumn<std::vector<std::string>>("keys");

    QTest::newRow("distinct keys, many more than a small object holds")
        << numbered("temperature_", 300);

    std::vector<std::string> twice = numbered("k", 40);
    for (int i = 39; i >= 0; --i)
        twice.push_back("k" + std::to_string(i));
    QTest::newRow("every key given again in reverse order") << twice;

    std::vector<std::string> alike = {
        "", "a", "ab", "abc", std::string("a\0b", 3), std::string("a\0c", 3)};
    for (int i = 0; i < 12; ++i)
        alike.push_back(std::string(16, 'x') + static_cast<char>('a' + i));
    alike.push_back("ab");
    alike.push_back(std::string("a\0c", 3));
    alike.push_back(std::string(16, 'x') + 'f');
    QTest::newRow("keys alike but for their last byte, a length or a NUL, some repeated") << alike;

    std::vector<std::string> edge = numbered("k", 7);
    edge.push_back("k0"); // duplicates while the object has seven members
    edge.push_back("k6");
    edge.push_back("k7"); // the eighth member, from which the keys are hashed
    edge.push_back("k0");
    edge.push_back("k8");
    edge.push_back("k7");
    QTest::newRow("duplicates on either side of the size from which keys are hashed") << edge;
}

void TestMemberPlaces::keys_keep_their_first_place_and_last_value() {
    QFETCH(std::vector<std::string>, keys);
    const auto text = [](const JsonMembers& members) {
        return QString::fromStdString(Json(members).dump());
    };
    const QString expected = text(expected_members(keys));

    QCOMPARE(text(read_members<OneHashForAll>(keys)), expected);
    QCOMPARE(text(read_members<orvane::SeededKeyHash>(keys)), expected);
}

QTEST_GUILESS_MAIN(TestMemberPlaces)
#include "tst_member_places.moc"
