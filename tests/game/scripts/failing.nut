// Runtime errors in "work": before and after a wake-up.
function work() {
    if (::failAt == 0) return null.missing;
    suspend(0);
    return null.missing;
}
