#pragma once
// A global the test changes, put back to the value it had when the object was
// made once the scope ends: the tests of one program share their globals, and
// the next test, in any order, must find them as the program starts them.
namespace test_support {

template <class T>
class RestoredValue {
public:
    explicit RestoredValue(T& value) : target_(value), saved_(value) {}
    ~RestoredValue() { target_ = saved_; }
    RestoredValue(const RestoredValue&) = delete;
    RestoredValue& operator=(const RestoredValue&) = delete;

private:
    T& target_;
    T saved_;
};

}  // namespace test_support
