/*
 * Rethrows the exception being handled so that its type picks the words.
 */
#include "system/CaughtFailure.h"

#include <exception>
#include <new>

const char* CaughtFailure() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        // This text belongs to the exception and is lost with it.
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}
