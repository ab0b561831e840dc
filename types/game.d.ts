// Typed declarations for the game page: the page the launcher opens on the game's host. They
// declare exactly the calls the launcher grants that page, and nothing it would refuse; a game
// written against them cannot call what the launcher refuses. The full page API of local pages
// is types/shell.d.ts; use one file or the other, not both.
//
// Each call of `GameWindow` names its command with `@command`, and `GameCommands` lists the
// same commands with their arguments and answers. tests/js/game_page.test.js compares both with
// the access tables the launcher compiles: a grant added or removed there fails that test until
// this file (and the change log in docs/game-developers.md) follows.
//
// A refused or failed call rejects its promise with a string (not an Error): "Command
// <command> not allowed by ACL" for a refused one; see docs/game-developers.md for the others.

export {};

declare global {
  namespace QuillmarGame {
    /** A size in logical pixels: physical pixels divided by the window's scale factor. */
    class LogicalSize {
      constructor(width: number, height: number);
      readonly type: 'Logical';
      width: number;
      height: number;
      /** Rounds to whole pixels, halves away from zero. */
      toPhysical(scaleFactor: number): PhysicalSize;
    }

    /** A size in the display's device pixels. */
    class PhysicalSize {
      constructor(width: number, height: number);
      readonly type: 'Physical';
      width: number;
      height: number;
      toLogical(scaleFactor: number): LogicalSize;
    }

    /** A size as the command takes it: whole physical pixels (0 to 2^32 - 1), or logical ones. */
    type SizeArgument =
      | { Physical: { width: number; height: number } }
      | { Logical: { width: number; height: number } };

    /** The commands the launcher grants the game page: their arguments and their answers. */
    interface GameCommands {
      /** Centres the window on its display (a window in full screen keeps it for later). */
      'plugin:window|center': { args: { label?: string }; answer: null };
      /** Closes the window as its close button does; the launcher ends with status 0. */
      'plugin:window|close': { args: { label?: string }; answer: null };
      /** Closes the window at once; the launcher ends with status 0. */
      'plugin:window|destroy': { args: { label?: string }; answer: null };
      /** Enters (true) or leaves (false) full screen. */
      'plugin:window|set_fullscreen': { args: { label?: string; value: boolean }; answer: null };
      /** Sets the inner size; asked in full screen, it is the size the window gets back after. */
      'plugin:window|set_size': { args: { label?: string; value: SizeArgument }; answer: null };
    }

    type Command = keyof GameCommands;

    /** The game's own window. Each call answers once the change is queued, not when it is done. */
    interface GameWindow {
      /** Always "main": the launcher has one window. */
      readonly label: string;
      /** @command plugin:window|center */
      center(): Promise<void>;
      /** @command plugin:window|close */
      close(): Promise<void>;
      /** @command plugin:window|destroy */
      destroy(): Promise<void>;
      /** @command plugin:window|set_fullscreen */
      setFullscreen(fullscreen: boolean): Promise<void>;
      /** @command plugin:window|set_size */
      setSize(size: LogicalSize | PhysicalSize): Promise<void>;
    }

    /** The part of `window.__SHELL__` a game page may use. */
    interface Api {
      readonly core: {
        /** Calls a granted command; answers its answer or rejects with the launcher's text. */
        invoke<C extends Command>(
          cmd: C,
          args?: GameCommands[C]['args']
        ): Promise<GameCommands[C]['answer']>;
      };
      readonly window: {
        /** Needs no command: the page's own window object. */
        getCurrentWindow(): GameWindow;
      };
      /** Needs no command: size classes computed in the page. */
      readonly dpi: {
        LogicalSize: typeof LogicalSize;
        PhysicalSize: typeof PhysicalSize;
      };
    }
  }

  interface Window {
    /** Present only inside the launcher: test for it before use. */
    readonly __SHELL__?: QuillmarGame.Api;
    /** `true` only inside the launcher (set before the page's own scripts run). */
    readonly isShell?: true;
  }
}
