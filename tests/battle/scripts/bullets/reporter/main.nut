// Reads the bullet report of player 0 as a brain would and prints it.
function init() {
    local report = bulletGetReport(0);
    print("report " + report.count + " " + report.data.len());
    for (local k = 0; k < report.count; ++k) {
        local pos = report.data[4 * k];
        local forward = report.data[4 * k + 1];
        print("entry " + pos.x + " " + forward.z + " " + report.data[4 * k + 2] + " " + report.data[4 * k + 3]);
    }
}
