#!/usr/bin/env python3
"""Retakes the README's picture and the tutorial pictures from the real program under Wine:

    cd tests/e2e && python3 make_pictures.py            # writes docs/ and tutorials/images/

The captured programs are copies of the test helpers placed under C:\\Program Files, so
no path of this machine shows. The rules' hit counts and the hidden window come from
advertisements the rules really closed and hid before the pictures. Needs the win64 build
(program and tools)."""

from __future__ import annotations

import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import ID_POPUP_LIST, ID_RESIDUAL_LIST, Bed, sql, wait_until  # noqa: E402
from harness.bed import MENU_CLASS, REPO, TRAY_MENU, tray_item_point  # noqa: E402

EDITOR_CAPTION = " 弹窗信息 1.0.4"
ID_CAPTURE_ICON = 2113
ID_PATH_FIELD = 2005
ID_TITLE_FIELD = 2002
ID_MATCH_CHOICE = 2121
ID_SOURCE_ONLY = 2122
ID_MATCH_COUNT = 2123
ID_SIZE_ONLY = 2124
WM_CLOSE = 0x0010
NEWS = r"C:\Program Files\News\news.exe"
TOOL = r"C:\Program Files\Tools\tool.exe"
IMAGES = REPO / "tutorials" / "images"


def save(shot: Path, *targets: Path):
    # A palette of 256 colours keeps the pictures small; the interface has far fewer.
    for target in targets:
        target.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", str(shot), "-strip", "-colors", "256", "PNG8:" + str(target)], check=True)
        print(f"saved {target} ({target.stat().st_size} bytes)")


def main() -> int:
    bed = Bed("zh_CN.UTF-8")
    bed.open()
    try:
        bed.stop_programs()
        bed.reset_files()
        program_files = bed.prefix.path / "drive_c" / "Program Files"
        for folder, name, tool in (("News", "news.exe", "vpopup.exe"), ("Player", "player.exe", "vwait.exe"),
                                   ("Player", "updater.exe", "vwait.exe"), ("Tools", "tool.exe", "vpopup.exe")):
            (program_files / folder).mkdir(parents=True, exist_ok=True)
            shutil.copyfile(bed.tools / tool, program_files / folder / name)

        first = bed.start_program()
        window = bed.wait_main_window(timeout=60, program=first)
        bed.sync(window["hwnd"])
        first.kill()
        wait_until(lambda: not bed.main_windows(), 20, what="the first start to end")
        # One rule of each kind: exact, a title pattern kept to its program, and the program's
        # windows of a class whatever their title.
        sql(bed.database_path(), f"""
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源, 匹配方式, 限定来源)
              VALUES ('每日热点新闻', 'NewsPopupWnd', '420 x 280', '关闭', '{NEWS}', '', '');
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源, 匹配方式, 限定来源)
              VALUES ('热门推荐 *', 'NewsFloatWnd', '0 x 0', '关闭', '{NEWS}', '标题通配', '是');
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源, 匹配方式, 限定来源)
              VALUES ('', 'AdFloatWindow', '0 x 0', '隐藏', '{TOOL}', '来源程序', '');
            INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径)
              VALUES ('视频播放器', 'player.exe', '更新助手：updater.exe*弹窗推送：pushd.exe',
                      'C:\\Program Files\\Player\\player.exe');
        """)
        # The advertisements the rules act on once the program runs: each rule hits once.
        news, tool = program_files / "News" / "news.exe", program_files / "Tools" / "tool.exe"
        bed.start(news, "--class", "NewsPopupWnd", "--title", "每日热点新闻", "--size", "420x280", "--pos", "40,40")
        bed.start(news, "--class", "NewsFloatWnd", "--title", "热门推荐 12月13日", "--size", "360x160", "--pos", "60,60")
        bed.start(tool, "--class", "AdFloatWindow", "--title", "工具箱推广", "--size", "500x300", "--pos", "80,80")
        for cls in ("NewsPopupWnd", "NewsFloatWnd", "AdFloatWindow"):
            bed.wait_window(cls=cls, timeout=20)
        # The main program runs, so its child is listed with its path and left alone.
        bed.start(program_files / "Player" / "player.exe")
        bed.start(program_files / "Player" / "updater.exe")

        bed.start_program()
        window = bed.wait_main_window(timeout=60)
        hwnd = window["hwnd"]
        bed.sync(hwnd)
        wait_until(lambda: any("Program Files" in cell for r in bed.list_view(hwnd, ID_RESIDUAL_LIST)["rows"] for cell in r),
                   20, what="the running child in the residual list")

        def hit_counts() -> list[str]:
            listing = bed.list_view(hwnd, ID_POPUP_LIST)
            at = [c["title"] for c in listing["columns"]].index("命中次数")
            return [row[at] for row in listing["rows"]]
        wait_until(lambda: hit_counts() == ["1", "1", "1"], 30, what="each pop-up rule to act on its advertisement")
        work = REPO / "build" / "pictures"
        work.mkdir(parents=True, exist_ok=True)
        bed.xdotool("mousemove", 1270, 790)

        def tab(index: int, name: str, *targets: Path):
            left, top, right, bottom = bed.tabs(hwnd)["tabs"][index]["rect"]
            bed.click((left + right) // 2, (top + bottom) // 2)
            wait_until(lambda: bed.tabs(hwnd)["current"] == index, 10, what=f"tab {index}")
            bed.xdotool("mousemove", 1270, 790)
            bed.wait_drawn(hwnd)  # the page repaints after the tab change
            save(bed.screenshot(work / f"{name}.png", bed.info(hwnd)["rect"]), *targets)

        tab(1, "process-rules", IMAGES / "process-rules.png")
        tab(2, "residual-list", IMAGES / "residual-list.png")
        tab(4, "settings", IMAGES / "settings.png")
        tab(0, "main-window", REPO / "docs" / "main-window.png", IMAGES / "main-window.png")

        # The tray menu with "恢复隐藏窗口" open on the window the program rule hid.
        icon = wait_until(lambda: bed.tray_icons() and bed.tray_icons()[0], 10, what="the tray icon")["rect"]
        menu = bed.context_menu((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
        bed.xdotool("mousemove", *tray_item_point(menu["rect"], TRAY_MENU.index("恢复隐藏窗口")))
        menus = wait_until(lambda: len(bed.windows(cls=MENU_CLASS, visible=True)) == 2
                           and bed.windows(cls=MENU_CLASS, visible=True), 10, what="the submenu of hidden windows")
        rects = [bed.info(m["hwnd"])["rect"] for m in menus]
        time.sleep(0.5)  # the submenu draws itself after it shows; nothing to poll for
        # Each menu on its own, laid where it stands on a white ground: nothing behind them shows.
        left, top = min(r[0] for r in rects), min(r[1] for r in rects)
        layers = []
        for i, r in enumerate(rects):
            layers += ["-page", f"+{r[0] - left}+{r[1] - top}", str(bed.screenshot(work / f"tray-menu-{i}.png", r))]
        subprocess.run(["convert", "-background", "white", *layers, "-layers", "mosaic", str(work / "tray-menu.png")],
                       check=True)
        save(work / "tray-menu.png", IMAGES / "tray-menu.png")
        bed.key("Escape")
        bed.key("Escape")
        wait_until(lambda: not bed.windows(cls=MENU_CLASS, visible=True), 10, what="the tray menu to close")

        # The editor after a capture, turned into a title pattern kept to its program: the
        # count says what it would act on now. A window no rule matches yet, opened by the
        # program under Program Files.
        bed.start(news, "--class", "PromoWindow", "--title", "限时优惠 第12期", "--size", "400x300", "--pos", "760,460")
        target = bed.wait_window(cls="PromoWindow", timeout=20, visible=True)
        left, top, right, bottom = bed.control(hwnd, ID_POPUP_LIST)["rect"]
        bed.choose_from_menu(left + 120, top + 120, 0)  # 添加规则
        editor = bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        bed.sync(editor)

        def centre(control_id: int) -> tuple[int, int]:
            r = bed.control(editor, control_id)["rect"]
            return (r[0] + r[2]) // 2, (r[1] + r[3]) // 2

        t = bed.info(target["hwnd"])["rect"]
        bed.drag(centre(ID_CAPTURE_ICON), ((t[0] + t[2]) // 2, (t[1] + t[3]) // 2), steps=8, pause=0.06, hold=0.4)
        wait_until(lambda: bed.text(editor, ID_PATH_FIELD).startswith("C:\\Program Files"), 10,
                   what="the captured program's path")
        bed.click(*centre(ID_MATCH_CHOICE))
        time.sleep(0.5)  # the drop-down list opens
        bed.key("Down", "Return")
        wait_until(lambda: bed.text(editor, ID_MATCH_CHOICE).startswith("标题通配"), 10, what="the pattern kind")
        bed.click(*centre(ID_TITLE_FIELD))
        bed.key("End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        bed.xdotool("type", "--delay", "40", "*")
        wait_until(lambda: bed.text(editor, ID_TITLE_FIELD) == "限时优惠 *", 10, what="the title pattern")
        bed.click(*centre(ID_SOURCE_ONLY))
        wait_until(lambda: bed.checked(editor, ID_SOURCE_ONLY), 10, what="仅限来源程序 ticked")
        bed.click(*centre(ID_TITLE_FIELD))  # the focus back in the title, as after typing it
        wait_until(lambda: not bed.checked(editor, ID_SIZE_ONLY), 10, what="仅限此大小 cleared by the pattern kind")
        wait_until(lambda: bed.text(editor, ID_MATCH_COUNT) == "当前匹配 1 个窗口", 10, what="the count of the window")
        bed.xdotool("mousemove", 1270, 790)
        wait_until(lambda: bed.info(bed.control(editor, ID_CAPTURE_ICON)["hwnd"])["visible"], 10,
                   what="the capture icon back")
        time.sleep(0.5)  # the icon's repaint after the release
        save(bed.screenshot(work / "popup-editor.png", bed.info(editor)["rect"]), IMAGES / "popup-editor.png")
        bed.post(editor, WM_CLOSE)
        box = bed.wait_message_box(timeout=15)
        bed.answer(box, "IDNO")
        return 0
    finally:
        bed.stop_programs()
        bed.close()


if __name__ == "__main__":
    sys.exit(main())
