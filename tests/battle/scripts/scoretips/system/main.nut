// The system actor of the scoretip tests: defines the parameters and the
// scoretip kinds, then each frame runs the order the test put into the
// global "command" (0 for none).
command <- 0;

function init() {
    systemSetParameterCount(1);
    playerSetParameterCount(3);
    playerSetParameterDefine(0, 10, 0, 100, 0);
    playerSetParameterDefine(1, 0, 0, 0, 0);
    playerSetParameterDefine(2, 50, 0, 100, 0);
    systemSetScoretipDefineCount(4);
    systemDefineScoretip(0, {});
    systemDefineScoretip(1, {notifyPlayers = [3, 10, 4]});
    systemDefineScoretip(2, {
        geometryName = "tip", count = 3, notifyPlayers = [0, 5, 1, -7, 2],
        step0 = {span = 2, speed = 0.5, yMin = 0.5, yMax = 1.5},
        step1 = {span = 3},
        step2 = {speed = 0.25}
    });
    systemDefineScoretip(3, {geometryName = "tip", count = 3, step2 = {speed = 0.25}});
}

orders <- {
    [1] = function() { systemSetScoretipDefineCount(2); },
    [2] = function() { systemDefineScoretip(9, {}); },
    [3] = function() { systemDefineScoretip(0, {count = 4097}); },
    [4] = function() { systemDefineScoretip(0, {geometryName = "missing", count = 1, notifyPlayers = [0, 1]}); },
    [5] = function() { systemDefineScoretip(2, {geometryName = "tip", count = 1, notifyPlayers = [0, 1]}); },
    [6] = function() { systemSetScoretipDefineCount(-3); },
    [7] = function() { systemDefineScoretip(0, {notifyPlayers = 5}); },
    [8] = function() { systemSetScoretipDefineCount(4097); }
};

function work() {
    while (true) {
        if (command in orders) {
            local order = orders[command];
            command = 0;
            order();
        }
        suspend(0);
    }
}
